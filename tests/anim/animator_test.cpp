/*
 * Runs the animation state machine frame by frame in a test world and checks the state it stands
 * in, the triggers still set, the hooks called and the values or bone angles that come out. The
 * usual test builds a controller in code, hands it to an Animator, sets parameters, steps the
 * world and only then reads the result, because parameters act on the next evaluation. Probe
 * behaviours write their hook calls to one log held by the test, so both order and count can be
 * compared. Frame counts are worked out at 60 frames per second, with the first step spent on
 * entering the entry state.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/rig.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

// Records the hooks of the state it is attached to.
struct Probe : StateMachineBehaviour {
  // The log is borrowed, not owned. Probes on different states share one vector, so their entries
  // form a single ordered list, and the vector must outlive every animator that can still call
  // them.
  Probe(std::vector<std::string>* out, std::string name) : log(out), id(std::move(name)) {}
  std::vector<std::string>* log;
  std::string id;
  void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override {
    log->push_back(id + ":enter");
  }
  void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override {
    log->push_back(id + ":update");
  }
  void OnStateExit(Animator&, const AnimatorStateInfo&, int) override {
    log->push_back(id + ":exit");
  }
};

// The one channel, x, runs from 0 at the start to 1 at `seconds`, so its value matches the
// normalized time: halfway through the clip it reads 0.5, whatever the length.
std::shared_ptr<const Motion> Clip(const std::string& name, float seconds, bool loop) {
  return std::make_shared<CurveClip>(
      name, std::vector<CurveClip::Channel>{{"x", {{0, 0}, {seconds, 1}}}}, loop, false);
}

// With the default length of one second, normalized time and seconds played are the same number,
// which keeps the expectations easy to work out.
AnimatorState State(const std::string& name, float seconds = 1, bool loop = true) {
  return {.name = name, .motion = Clip(name, seconds, loop)};
}

// No world is passed in, so a TestWorld has to exist before this is called. The controller is
// shared and const: two animators may run on the same one, each with its own state and parameters.
Animator* Spawn(std::shared_ptr<const AnimatorController> c) {
  auto* a = CreateObject("npc")->AddComponent<Animator>();
  a->SetController(std::move(c));
  return a;
}

// A missing name reads as an empty string, so a wrong state shows up as a failed comparison and
// not as a null dereference.
std::string Current(const Animator& a, int layer = 0) {
  auto info = a.GetCurrentAnimatorStateInfo(layer);
  return info.name ? *info.name : "";
}

int Count(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}

// Gives the first match only. The -1 for a missing line compares as earlier than any real
// position, so an order check says little unless the line is known to be there.
long IndexOf(const std::vector<std::string>& log, const std::string& line) {
  auto it = std::find(log.begin(), log.end(), line);
  return it == log.end() ? -1 : it - log.begin();
}

}  // namespace

// Both transitions test the same trigger, in opposite directions, so a trigger left set after the
// first would send the machine straight back.
TEST(Animator, TriggerFiresOneTransitionAndIsConsumed) {
  TestWorld tw;
  auto c = std::make_shared<AnimatorController>("ping-pong");
  c->AddTrigger("Go");
  c->AddLayer(
      {.name = "Base",
       .states = {State("Idle"), State("A")},
       .transitions = {{.from = "Idle", .to = "A", .conditions = {If("Go")}, .duration = 0},
                       {.from = "A", .to = "Idle", .conditions = {If("Go")}, .duration = 0}}});
  Animator* a = Spawn(c);
  tw.Step();
  a->SetTrigger("Go");
  tw.Step();
  EXPECT_EQ(Current(*a), "A");
  EXPECT_FALSE(a->IsTriggerSet("Go"));
  // The odd number matters. A trigger that stayed set would flip the machine every frame: after
  // three flips it would stand in Idle, while after two it would be back in A and the fault would
  // go unnoticed.
  tw.Step(3);
  EXPECT_EQ(Current(*a), "A") << "one trigger moves the machine once";
}

// Land is tested only on the way out of Air. Raised in Idle, it has to wait through frames in
// which no transition looks at it.
TEST(Animator, TriggerNoTransitionWantsStaysSetUntilOneDoes) {
  TestWorld tw;
  auto c = std::make_shared<AnimatorController>("flight");
  c->AddTrigger("Land").AddBool("Flying");
  c->AddLayer({.name = "Base",
               .states = {State("Idle"), State("Air"), State("Landing")},
               .transitions = {
                   {.from = "Idle", .to = "Air", .conditions = {If("Flying")}, .duration = 0},
                   {.from = "Air", .to = "Landing", .conditions = {If("Land")}, .duration = 0}}});
  Animator* a = Spawn(c);
  a->SetTrigger("Land");
  tw.Step(10);
  EXPECT_EQ(Current(*a), "Idle");
  EXPECT_TRUE(a->IsTriggerSet("Land"));
  a->SetBool("Flying", true);
  // Land is already set when Air is entered, yet the machine stops in Air for this frame: a layer
  // takes one of these instant transitions per evaluation, not a chain of them.
  tw.Step();
  EXPECT_EQ(Current(*a), "Air");
  tw.Step();
  EXPECT_EQ(Current(*a), "Landing")
      << "the old trigger is taken by the first transition that tests it";
  EXPECT_FALSE(a->IsTriggerSet("Land"));
}

// Every row runs the same two-state machine in a world of its own, so no parameter value carries
// over. `fires` says whether S has given way to Yes after two frames.
TEST(Animator, BoolAndIntConditions) {
  struct Case {
    const char* what;
    std::vector<AnimatorCondition> conditions;
    std::function<void(Animator&)> set;
    bool fires;
  };
  // The rows on the limit pin down that Greater is strict: against 2, a value of 3 fires and 2
  // does not. Rows with an empty setter lean on a bool starting as false, so If holds back and
  // IfNot fires.
  const std::vector<Case> cases = {
      {"bool true", {If("B")}, [](Animator& a) { a.SetBool("B", true); }, true},
      {"bool false", {If("B")}, [](Animator&) {}, false},
      {"bool not", {IfNot("B")}, [](Animator&) {}, true},
      {"int greater", {Greater("N", 2)}, [](Animator& a) { a.SetInteger("N", 3); }, true},
      {"int not greater", {Greater("N", 2)}, [](Animator& a) { a.SetInteger("N", 2); }, false},
      {"int less", {Less("N", 2)}, [](Animator& a) { a.SetInteger("N", 1); }, true},
      {"int equals", {Equals("N", 4)}, [](Animator& a) { a.SetInteger("N", 4); }, true},
      {"int not equals", {Equals("N", 4)}, [](Animator& a) { a.SetInteger("N", 5); }, false},
      {"int not-equal", {NotEqual("N", 4)}, [](Animator& a) { a.SetInteger("N", 4); }, false},
      {"all must hold",
       {If("B"), Equals("N", 1)},
       [](Animator& a) { a.SetBool("B", true); },
       false},
      {"trigger and bool", {If("T"), If("B")}, [](Animator& a) { a.SetTrigger("T"); }, false},
  };
  for (const Case& k : cases) {
    TestWorld tw;
    auto c = std::make_shared<AnimatorController>("conditions");
    c->AddBool("B").AddInt("N").AddTrigger("T");
    c->AddLayer(
        {.name = "Base",
         .states = {State("S"), State("Yes")},
         .transitions = {{.from = "S", .to = "Yes", .conditions = k.conditions, .duration = 0}}});
    Animator* a = Spawn(c);
    k.set(*a);
    tw.Step(2);
    EXPECT_EQ(Current(*a) == "Yes", k.fires) << k.what;
    // T is set but B is not. The trigger may be consumed only once all conditions of the
    // transition hold; clearing it while testing them one by one would lose it here.
    if (std::string(k.what) == "trigger and bool") {
      EXPECT_TRUE(a->IsTriggerSet("T")) << "a trigger of a transition that did not fire stays set";
    }
  }
}

// Exit time is counted in clip lengths, not seconds: 1 on the 0.5 s clip and 0.5 on the 1 s loop
// both mean half a second of play.
TEST(Animator, ExitTime) {
  TestWorld tw;  // 60 frames per second
  auto c = std::make_shared<AnimatorController>("exit-time");
  c->AddBool("Ready");
  c->AddLayer(
      {.name = "Base",
       .states = {State("Once", 0.5f, false), State("Loop", 1.0f, true), State("End")},
       .transitions = {
           {.from = "Once", .to = "Loop", .hasExitTime = true, .exitTime = 1, .duration = 0},
           {.from = "Loop",
            .to = "End",
            .conditions = {If("Ready")},
            .hasExitTime = true,
            .exitTime = 0.5f,
            .duration = 0}}});
  Animator* a = Spawn(c);
  tw.Step(25);  // the first frame enters; 24 frames = 0.4 s played
  EXPECT_EQ(Current(*a), "Once");
  tw.Step(7);  // 0.517 s
  EXPECT_EQ(Current(*a), "Loop");
  a->SetBool("Ready", true);
  tw.Step(20);  // about a third into the loop
  EXPECT_EQ(Current(*a), "Loop") << "the condition holds, but the exit time is not reached";
  EXPECT_LT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  // With the 20 frames before, at least 32 frames have been played in the loop, 32 / 60 = 0.533 s,
  // which is past its exit point at 0.5.
  tw.Step(12);
  EXPECT_EQ(Current(*a), "End");
}

// Compares the two hook orders. A transition of zero length exits the source and then enters the
// destination; one with a duration enters the destination first, keeps both states running and
// exits the source at the end.
TEST(Animator, BehaviourHooksInOrder) {
  // Declared before the world and so destroyed after it, which keeps the raw pointer inside the
  // probes valid during teardown.
  std::vector<std::string> log;
  TestWorld tw;
  auto c = std::make_shared<AnimatorController>("hooks");
  c->AddTrigger("ToB").AddTrigger("ToC");
  c->AddLayer(
      {.name = "Base",
       .states = {State("A"), State("B"), State("C")},
       .transitions = {{.from = "A", .to = "B", .conditions = {If("ToB")}, .duration = 0},
                       {.from = "B", .to = "C", .conditions = {If("ToC")}, .duration = 0.1f}}});
  for (const char* s : {"A", "B", "C"}) c->AddBehaviour<Probe>(0, s, &log, std::string(s));
  Animator* a = Spawn(c);
  // Two steps are needed to see both hooks: the frame that enters a state does not update it.
  tw.Step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "A:update"}));
  log.clear();
  a->SetTrigger("ToB");
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"A:exit", "B:enter"}))
      << "a cut leaves before it enters";
  log.clear();
  a->SetTrigger("ToC");
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"C:enter", "B:update"}))
      << "a fade enters its destination at once";
  EXPECT_TRUE(a->IsInTransition(0));
  // The fade of 0.1 s takes 6 frames. One frame has run and these four make five, so it is still
  // going on; the next four carry it past the end.
  tw.Step(4);
  EXPECT_EQ(Count(log, "B:exit"), 0) << "the source is left only when the fade is over";
  tw.Step(4);
  EXPECT_EQ(Count(log, "B:exit"), 1);
  EXPECT_EQ(Count(log, "C:enter"), 1);
  EXPECT_GT(IndexOf(log, "B:exit"), IndexOf(log, "C:update"));
  EXPECT_EQ(Current(*a), "C");
  EXPECT_FALSE(a->IsInTransition(0));
}

// An empty `from` lets a transition start from any state, even in the middle of a fade. By then
// both A and B have been entered, so both are owed an exit before Hurt takes over.
TEST(Animator, AnyStateInterruptsAFadeAndEveryEnteredStateExitsOnce) {
  std::vector<std::string> log;
  TestWorld tw;
  auto c = std::make_shared<AnimatorController>("interrupt");
  c->AddTrigger("Slow").AddTrigger("Hit");
  c->AddLayer(
      {.name = "Base",
       .states = {State("A"), State("B"), State("Hurt")},
       .transitions = {{.from = "", .to = "Hurt", .conditions = {If("Hit")}, .duration = 0},
                       {.from = "A", .to = "B", .conditions = {If("Slow")}, .duration = 0.5f}}});
  for (const char* s : {"A", "B", "Hurt"}) c->AddBehaviour<Probe>(0, s, &log, std::string(s));
  Animator* a = Spawn(c);
  a->SetTrigger("Slow");
  // Ten frames are about a sixth of a second in a fade of half a second, so the hit lands well
  // inside it.
  tw.Step(10);
  ASSERT_TRUE(a->IsInTransition(0));
  a->SetTrigger("Hit");
  tw.Step();
  EXPECT_EQ(Current(*a), "Hurt");
  EXPECT_FALSE(a->IsInTransition(0));
  // Long enough to pass the moment when the dropped fade would have ended, 30 frames after its
  // start. An exit repeated at that point would show up in the counts.
  tw.Step(40);
  EXPECT_EQ(Count(log, "A:exit"), 1);
  EXPECT_EQ(Count(log, "B:exit"), 1);
  EXPECT_EQ(Count(log, "Hurt:enter"), 1);
  EXPECT_LT(IndexOf(log, "B:exit"), IndexOf(log, "Hurt:enter"));
}

// The defaults are chosen to tell a real reset from a plain clear: the entry state is listed
// second and Grounded starts as true, so falling back to the first state or to false would fail.
TEST(Animator, DisableAndEnableReturnsToTheEntryStateWithDefaults) {
  std::vector<std::string> log;
  TestWorld tw;
  auto c = std::make_shared<AnimatorController>("reset");
  c->AddBool("Move").AddBool("Grounded", true);
  c->AddLayer(
      {.name = "Base",
       .entry = "Idle",
       .states = {State("Run"), State("Idle")},
       .transitions = {{.from = "Idle", .to = "Run", .conditions = {If("Move")}, .duration = 0}}});
  c->AddLayer({.name = "Upper", .defaultWeight = 0, .states = {State("Empty")}});
  c->AddBehaviour<Probe>(0, "Run", &log, "Run");
  c->AddBehaviour<Probe>(0, "Idle", &log, "Idle");
  Animator* a = Spawn(c);
  // Readable before any step: setting the controller already places the layer in its entry state.
  EXPECT_EQ(Current(*a), "Idle") << "the named entry state, not the first one";
  a->SetBool("Move", true);
  a->SetBool("Grounded", false);
  a->SetLayerWeight(1, 1);
  tw.Step(3);
  ASSERT_EQ(Current(*a), "Run");
  // Cleared here so that the log holds only what disabling, enabling and the step after them call.
  // Run was entered before, and its missing exit is the point of the check.
  log.clear();
  a->SetEnabled(false);
  // State, parameters and layer weights are back at their defaults as soon as this returns, with
  // no step between. Values set before the animator was disabled are lost, so callers have to set
  // them again after enabling.
  a->SetEnabled(true);
  EXPECT_EQ(Current(*a), "Idle");
  EXPECT_FALSE(a->GetBool("Move"));
  EXPECT_TRUE(a->GetBool("Grounded"));
  EXPECT_EQ(a->GetLayerWeight(1), 0);
  a->SetBool("Grounded", true);  // what a reset of the ninja does right after re-enabling
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Idle:enter"})) << "disabling calls no exit hooks";
  EXPECT_TRUE(a->GetBool("Grounded"));
}

// Play only leaves a request. The state read right after the call is still the old one, and the
// exit and enter hooks run in the following step.
TEST(Animator, PlayJumpsAtTheNextEvaluation) {
  std::vector<std::string> log;
  TestWorld tw;
  auto c = std::make_shared<AnimatorController>("panel");
  c->AddLayer({.name = "Base", .states = {State("Hidden"), State("StageProgressShow", 1, false)}});
  c->AddBehaviour<Probe>(0, "Hidden", &log, "Hidden");
  c->AddBehaviour<Probe>(0, "StageProgressShow", &log, "Show");
  Animator* a = Spawn(c);
  // Starts at a value the curve never gives, so a channel that is not written cannot pass for a
  // correct one.
  float x = -1;
  a->BindChannel("x", [&](float v) { x = v; });
  tw.Step();
  // The last argument is a normalized start time. The frame that carries out the jump adds no
  // playing time, which is why 0.5 is expected within 1e-5; one extra frame would add about 0.017.
  a->Play("StageProgressShow", -1, 0.5f);
  EXPECT_EQ(Current(*a), "Hidden");
  tw.Step();
  EXPECT_EQ(Current(*a), "StageProgressShow");
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f);
  EXPECT_NEAR(x, 0.5f, 1e-5f) << "the bound channel follows the played state";
  EXPECT_EQ(log, (std::vector<std::string>{"Hidden:enter", "Hidden:exit", "Show:enter"}));
  a->Play("NoSuchState");  // logged, nothing else
  tw.Step();
  EXPECT_EQ(Current(*a), "StageProgressShow");
}

TEST(Animator, CrossFadeBlendsChannels) {
  TestWorld tw;
  auto c = std::make_shared<AnimatorController>("fade");
  // Each clip holds the same value at both ends, so y depends on the blend weight alone and not on
  // how far either clip has played.
  auto hold = [](const char* n, float v) {
    return AnimatorState{.name = n,
                         .motion = std::make_shared<CurveClip>(
                             n, std::vector<CurveClip::Channel>{{"y", {{0, v}, {1, v}}}})};
  };
  c->AddLayer({.name = "Base", .states = {hold("Low", 0), hold("High", 10)}});
  Animator* a = Spawn(c);
  float y = -1;
  a->BindChannel("y", [&](float v) { y = v; });
  tw.Step();
  EXPECT_FLOAT_EQ(y, 0);
  a->CrossFade("High", 0.5f);
  // Half of the fade gives 0 + (10 - 0) * 0.5 = 5. One frame shifts the blend by 10 / 30 = 0.33,
  // more than the tolerance of 0.2, so being a single frame off fails.
  tw.Step(16);  // entered, then 15 frames = 0.25 s of a 0.5 s fade
  EXPECT_NEAR(y, 5, 0.2f);
  tw.Step(20);
  EXPECT_FLOAT_EQ(y, 10);
}

// Both animators play the same clip of 10 s for 60 frames, one unscaled second. At a time scale of
// 0.25 the first advances 0.25 s, which is 0.025 of the clip, and the unscaled one 1 s, which is
// 0.1.
TEST(Animator, UnscaledModeIgnoresSlowMotion) {
  TestWorld tw;
  auto c = std::make_shared<AnimatorController>("clock");
  c->AddLayer({.name = "Base", .states = {State("Loop", 10, true)}});
  Animator* game = Spawn(c);
  Animator* ui = Spawn(c);
  ui->updateMode = AnimatorUpdateMode::UnscaledTime;
  tw.Step();
  Time::SetTimeScale(0.25f);
  tw.Step(60);
  EXPECT_NEAR(game->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.025f, 1e-3f);
  EXPECT_NEAR(ui->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-3f);
}

// Each transition carries one fault: a destination that does not exist, a numeric comparison on a
// bool, and a parameter that was never added. The exception has to report all three together, and
// the animator must end up without a controller.
TEST(Animator, BrokenControllersAreRefusedWithEveryFaultNamed) {
  TestWorld tw;
  auto c = std::make_shared<AnimatorController>("hero");
  c->AddBool("Landing").AddTrigger("JumpT");
  c->AddLayer({.name = "Base",
               .states = {State("Idle"), State("Fly")},
               .transitions = {{.from = "Idle", .to = "Jump", .conditions = {If("JumpT")}},
                               {.from = "Fly", .to = "Idle", .conditions = {Greater("Landing", 0)}},
                               {.from = "Idle", .to = "Fly", .conditions = {If("Flying")}}}});
  auto* a = CreateObject("npc")->AddComponent<Animator>();
  try {
    a->SetController(c);
    FAIL() << "accepted a broken controller";
  } catch (const std::invalid_argument& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("'hero'"), std::string::npos) << m;
    EXPECT_NE(m.find("destination state 'Jump'"), std::string::npos) << m;
    EXPECT_NE(m.find("does not fit parameter 'Landing'"), std::string::npos) << m;
    EXPECT_NE(m.find("unknown parameter 'Flying'"), std::string::npos) << m;
  }
  EXPECT_EQ(a->controller(), nullptr);
}

// Three calls with the misspelt name give one warning and the bool call on a trigger gives
// another, hence two in all. Neither call may set the trigger that does exist.
TEST(Animator, UnknownParametersWarnOnceAndChangeNothing) {
  TestWorld tw;
  std::vector<std::string> warnings;
  int sink = Log::AddSink([&](LogLevel l, std::string_view t) {
    if (l == LogLevel::Warning) warnings.emplace_back(t);
  });
  auto c = std::make_shared<AnimatorController>("small");
  c->AddTrigger("Run");
  c->AddLayer({.name = "Base", .states = {State("Idle")}});
  Animator* a = Spawn(c);
  for (int i = 0; i < 3; ++i) a->SetTrigger("Runn");
  a->SetBool("Run", true);
  // The sink writes to a local vector, so it has to go before the test returns. It is removed
  // ahead of the ASSERT because a failed ASSERT leaves the function at once.
  Log::RemoveSink(sink);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("'Runn'"), std::string::npos);
  EXPECT_NE(warnings[1].find("is a trigger, not a bool"), std::string::npos);
  EXPECT_FALSE(a->IsTriggerSet("Run"));
}

// Hooks run in the middle of an evaluation and may switch off or destroy the very animator that
// calls them. The animator therefore has to check its own condition after each hook before it goes
// on.
TEST(Animator, HooksThatDisableOrDestroyStopTheEvaluation) {
  struct Disabler : StateMachineBehaviour {
    void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override { a.SetEnabled(false); }
  };
  struct Killer : StateMachineBehaviour {
    void OnStateExit(Animator& a, const AnimatorStateInfo&, int) override {
      Destroy(&a.gameObject());
    }
  };
  std::vector<std::string> log;
  TestWorld tw;
  auto c = std::make_shared<AnimatorController>("hostile");
  c->AddTrigger("Go");
  c->AddLayer({.name = "Base",
               .states = {State("A"), State("B")},
               .transitions = {{.from = "A", .to = "B", .conditions = {If("Go")}, .duration = 0}}});
  c->AddBehaviour<Killer>(0, "A");
  c->AddBehaviour<Probe>(0, "B", &log, "B");
  Animator* a = Spawn(c);
  a->SetTrigger("Go");
  // Leaving A destroys the object, so B must not be entered. The animator pointer may dangle from
  // here on, which is why only the log is read.
  tw.Step(3);
  EXPECT_TRUE(log.empty()) << "nothing runs on an animator whose object was destroyed mid-hook";

  auto d = std::make_shared<AnimatorController>("shy");
  d->AddLayer({.name = "Base", .states = {State("A")}});
  d->AddBehaviour<Disabler>(0, "A");
  // Attached to the same state after the disabling behaviour. The log staying empty shows that the
  // remaining behaviours of a state are skipped too, not just later states.
  d->AddBehaviour<Probe>(0, "A", &log, "A");
  Animator* b = Spawn(d);
  tw.Step(3);
  EXPECT_FALSE(b->enabled());
  EXPECT_TRUE(log.empty());
}

TEST(Animator, InterruptedFadeContinuesFromWhatWasOnScreen) {
  TestWorld tw;
  SceneObject* o = CreateObject("npc");
  auto* rig = o->AddComponent<Rig>();
  rig->Build(Looks::Soldier());
  // A single key pose makes the raised arm constant, so the measured angle comes from the fade
  // weight alone. Rest has no motion and stands for the unraised arm.
  auto raise = [](const char* name, Bone b) {
    return AnimatorState{
        .name = name,
        .motion = std::make_shared<PoseClip>(name, 1.0f, true,
                                             std::vector<KeyPose>{KeyPose{}.Rot(b, {-90, 0, 0})})};
  };
  auto c = std::make_shared<AnimatorController>("raise");
  c->AddTrigger("A").AddTrigger("B");
  c->AddLayer(
      {.name = "Base",
       .states = {{.name = "Rest"},
                  raise("RightUp", Bone::RightUpperArm),
                  raise("LeftUp", Bone::LeftUpperArm)},
       .transitions = {{.from = "Rest", .to = "RightUp", .conditions = {If("A")}, .duration = 0.4f},
                       {.from = "", .to = "LeftUp", .conditions = {If("B")}, .duration = 0.4f}}});
  auto* a = o->AddComponent<Animator>();
  a->SetController(c);
  // The angle of a unit quaternion is 2 * acos(|w|): an arm raised by 90 degrees has w = 0.707.
  // The absolute value is there because q and -q are the same rotation, and the min keeps a w
  // rounded to just over 1 from turning acos into NaN.
  auto angle = [&](Bone b) {
    return 2 * std::acos(std::min(1.0f, std::fabs(rig->bone(b)->localRotation().w))) * kRad2Deg;
  };
  tw.Step();
  a->SetTrigger("A");
  tw.Step(13);  // entered, then 12 frames: half of the fade
  EXPECT_NEAR(angle(Bone::RightUpperArm), 45, 4);
  a->SetTrigger("B");
  tw.Step();
  EXPECT_NEAR(angle(Bone::RightUpperArm), 45, 4) << "no jump when the fade is cut";
  // Again 12 frames, half of the new fade. The right arm started it at 45 and has lost half, 22.5,
  // while the left has gained half of its 90. Starting from the full RightUp pose would leave the
  // right arm at 45.
  tw.Step(12);
  EXPECT_NEAR(angle(Bone::RightUpperArm), 22.5f, 4) << "the cut-off pose fades out evenly";
  EXPECT_NEAR(angle(Bone::LeftUpperArm), 45, 4);
  tw.Step(20);
  EXPECT_NEAR(angle(Bone::RightUpperArm), 0, 0.5f);
  EXPECT_NEAR(angle(Bone::LeftUpperArm), 90, 0.5f);
}
