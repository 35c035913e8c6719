/*
 * Pins down when components receive their hooks, when destroyed objects vanish, and how scenes,
 * lookups and world poses follow changes. Most tests build objects in a TestWorld, change
 * something, step one frame and compare either a shared log or a Ref. The recurring rule is that
 * activation takes effect at once, while destruction and named scene loads wait for the end of the
 * frame. After a step that destroys an object, only a Ref to it may be read, since a raw pointer
 * would dangle.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

// Records every hook it receives, in order, into a shared log.
struct Probe : Component {
  // Null until AddProbe fills it in; Rec drops hooks that arrive before then.
  std::vector<std::string>* log = nullptr;
  std::string id;
  // Entries read id:hook, for example "p:create", so several probes can share one log and still be
  // told apart.
  void Rec(const char* what) {
    if (log) log->push_back(id + ":" + what);
  }
  void OnCreate() override { Rec("create"); }
  void OnEnable() override { Rec("enable"); }
  void Start() override { Rec("start"); }
  void Update() override { Rec("update"); }
  void LateUpdate() override { Rec("late"); }
  void OnDisable() override { Rec("disable"); }
  void OnDestroy() override { Rec("destroy"); }
};

struct Single : Component {
  // Static, so it outlasts each world. Being a Ref, it reads null once its component has been
  // destroyed.
  static inline Ref<Single> Instance;
  void OnCreate() override { ClaimSingleInstance(this, Instance); }
};

// The Construction object holds back OnCreate until this function returns. Without it the create
// and enable hooks would run inside AddComponent, while log is still null, and would go
// unrecorded. On an inactive object they wait longer, until it is first activated.
Probe* AddProbe(SceneObject* o, std::vector<std::string>& log, std::string id) {
  Construction c;
  auto* p = o->AddComponent<Probe>();
  p->log = &log;
  p->id = std::move(id);
  return p;
}

}  // namespace

TEST(Lifecycle, HooksRunInOrderAcrossFrames) {
  std::vector<std::string> log;  // outlives the world, whose teardown still logs
  TestWorld tw;
  SceneObject* o = CreateObject("probe");
  AddProbe(o, log, "p");
  // Both hooks have run by the time AddProbe returns, with no step needed; start waits for the
  // first frame.
  EXPECT_EQ(log, (std::vector<std::string>{"p:create", "p:enable"}));
  tw.Step();
  EXPECT_EQ(log,
            (std::vector<std::string>{"p:create", "p:enable", "p:start", "p:update", "p:late"}));
  log.clear();
  Destroy(o);
  EXPECT_TRUE(log.empty()) << "destruction is deferred to the end of the frame";
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"p:disable", "p:destroy"}))
      << "a marked object gets no more frame hooks";
}

// Components without a frame hook drop out of its pass; everything that has one, also
// through a base class, keeps being called every frame, in creation order.
TEST(Lifecycle, FrameHooksReachEveryOverrideAndOnlyThose) {
  std::vector<std::string> log;
  TestWorld tw;
  // Unlike Probe, this does not check log for null, so it must be set before the first step.
  struct Updates : Component {
    std::vector<std::string>* log = nullptr;
    std::string id;
    void Update() override { log->push_back(id + ":update"); }
  };
  // Declares only LateUpdate itself; its Update comes from the base and has to be found there.
  struct AlsoLate : Updates {
    void LateUpdate() override { log->push_back(id + ":late"); }
  };
  struct Idle : Component {};
  auto* a = CreateObject("a")->AddComponent<Updates>();
  CreateObject("idle")->AddComponent<Idle>();
  auto* b = CreateObject("b")->AddComponent<AlsoLate>();
  CreateObject("idle2")->AddComponent<Idle>();
  a->log = b->log = &log;
  a->id = "a";
  b->id = "b";
  // The passes run one after the other over all components, so a late hook follows every update.
  const std::vector<std::string> frame{"a:update", "b:update", "b:late"};
  for (int i = 0; i < 3; ++i) {
    log.clear();
    tw.Step();
    EXPECT_EQ(log, frame) << "frame " << i;
  }
  auto* c = CreateObject("c")->AddComponent<AlsoLate>();
  c->log = &log;
  c->id = "c";
  // An uncounted step in which c gets started, so the next one shows a regular frame.
  tw.Step();
  log.clear();
  tw.Step();
  EXPECT_EQ(log,
            (std::vector<std::string>{"a:update", "b:update", "c:update", "b:late", "c:late"}));
}

// Within a frame pass, a component later in creation order that an earlier one wakes up
// has its turn in the same pass; one it puts to sleep, or destroys, does not.
TEST(Lifecycle, ChangesDuringAPassTakeEffectWhenTheTurnComes) {
  std::vector<std::string> log;
  TestWorld tw;
  // Created before the others, so its Update runs ahead of theirs and changes them while the pass
  // is still under way. The armed flag limits this to a single frame.
  struct Switcher : Component {
    SceneObject* wake = nullptr;
    SceneObject* sleep = nullptr;
    Component* kill = nullptr;
    bool armed = false;
    void Update() override {
      if (!armed) return;
      armed = false;
      wake->SetActive(true);
      sleep->SetActive(false);
      Destroy(kill);
    }
  };
  auto* sw = CreateObject("switcher")->AddComponent<Switcher>();
  SceneObject* a = CreateObject("a");
  SceneObject* b = CreateObject("b");
  SceneObject* c = CreateObject("c");
  AddProbe(a, log, "a");
  AddProbe(b, log, "b");
  Probe* cp = AddProbe(c, log, "c");
  tw.Step();  // all started
  // Put to sleep after it has started, so waking it logs enable but no second start.
  a->SetActive(false);
  sw->wake = a;
  sw->sleep = b;
  sw->kill = cp;
  sw->armed = true;
  log.clear();
  tw.Step();
  // The first two entries are written inside the switcher's own Update. Then a takes its turn in
  // the same pass, while b and c are skipped in both passes.
  const std::vector<std::string> want{"a:enable", "b:disable", "a:update", "a:late"};
  std::vector<std::string> frame;
  // The hooks of c's destruction are filtered out, as their place in the frame is not what is
  // checked here.
  for (const auto& l : log)
    if (l.find(":destroy") == std::string::npos && l != "c:disable") frame.push_back(l);
  EXPECT_EQ(frame, want);
}

TEST(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  std::vector<std::string> log;  // outlives the world, whose teardown still logs
  TestWorld tw;
  struct Spawner : Component {
    std::vector<std::string>* log;
    // Update runs every frame; without this flag the second step would spawn another object and
    // add to the log.
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      AddProbe(CreateObject("late"), *log, "late");
    }
  };
  auto* s = CreateObject("spawner")->AddComponent<Spawner>();
  s->log = &log;
  tw.Step();
  // Creation and enabling happen in the middle of the update pass, but start, update and late are
  // all held until the next frame.
  EXPECT_EQ(log, (std::vector<std::string>{"late:create", "late:enable"}));
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"late:create", "late:enable", "late:start",
                                           "late:update", "late:late"}));
}

TEST(Lifecycle, DestructionDuringIterationIsSafeAndRefsReadNull) {
  std::vector<std::string> log;  // outlives the world, whose teardown still logs
  TestWorld tw;
  SceneObject* a = CreateObject("a");
  SceneObject* b = CreateObject("b");
  struct Killer : Component {
    // A Ref, so once the victim is gone the test in Update fails and nothing is destroyed twice.
    Ref<SceneObject> victim;
    void Update() override {
      if (victim) Destroy(victim.Get());
    }
  };
  a->AddComponent<Killer>()->victim = b;
  AddProbe(b, log, "b");
  // The raw pointer b is not used after the step; this Ref stands in for it.
  Ref<SceneObject> rb = b;
  tw.Step();
  EXPECT_EQ(log.back(), "b:destroy");
  EXPECT_FALSE(rb);
  EXPECT_EQ(rb, nullptr);
}

TEST(Lifecycle, ChildrenDieWithTheirParent) {
  std::vector<std::string> log;  // outlives the world, whose teardown still logs
  TestWorld tw;
  SceneObject* parent = CreateObject("parent");
  SceneObject* child = CreateObject("child", parent);
  SceneObject* grandchild = CreateObject("grandchild", child);
  AddProbe(grandchild, log, "g");
  // Taken before the destruction, since only a Ref can report afterwards that its target is gone.
  // One is held for each level, plus one for the component, while only the parent is destroyed.
  Ref<SceneObject> rc = child, rg = grandchild;
  Ref<Component> probe = grandchild->GetComponent<Probe>();
  Destroy(parent);
  tw.Step();
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rg);
  EXPECT_FALSE(probe);
  EXPECT_EQ(log.back(), "g:destroy");
}

TEST(Lifecycle, SecondSingleInstanceDestroysItsOwnObject) {
  TestWorld tw;
  SceneObject* first = CreateObject("first");
  first->AddComponent<Single>();
  // Held by Ref because it is due to be destroyed; the first object survives, so a plain pointer
  // is enough for it.
  Ref<SceneObject> second = CreateObject("second");
  // OnCreate finds the instance already claimed and marks this object, which then goes at the end
  // of the step.
  second->AddComponent<Single>();
  tw.Step();
  EXPECT_FALSE(second);
  EXPECT_EQ(Single::Instance.Get(), first->GetComponent<Single>());
}

TEST(Lifecycle, ConstructionDefersCreateUntilFieldsAreSet) {
  TestWorld tw;
  struct Reader : Component {
    int value = 0;
    // Starts at -1 to tell the failures apart: -1 means OnCreate did not run, 0 that it ran before
    // value was set, and 7 is the wanted result.
    int seenAtCreate = -1;
    void OnCreate() override { seenAtCreate = value; }
  };
  // The builder assigns value only after AddComponent has returned, so instantiation must hold
  // back OnCreate until the builder is done.
  Templates::Register("Thing", [](SceneObject& root) {
    root.AddComponent<Reader>()->value = 7;
    CreateObject("Part", &root);
  });
  SceneObject* copy = Templates::Instantiate("Thing", Vec3(1, 2, 3), Identity());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Thing(Clone)");
  EXPECT_EQ(copy->GetComponent<Reader>()->seenAtCreate, 7);
  EXPECT_NE(copy->Find("Part"), nullptr);
  EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
  EXPECT_EQ(Templates::Instantiate("Missing"), nullptr);
}

TEST(Lifecycle, DeactivationDisablesSubtreeAndReactivationEnables) {
  std::vector<std::string> log;  // outlives the world, whose teardown still logs
  TestWorld tw;
  SceneObject* parent = CreateObject("parent");
  SceneObject* child = CreateObject("child", parent);
  AddProbe(child, log, "c");
  tw.Step();
  log.clear();
  // Only the parent is switched, yet the child's component is disabled within this call, before
  // any step.
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(log, (std::vector<std::string>{"c:disable"}));
  tw.Step();
  EXPECT_EQ(log.size(), 1u) << "inactive objects do not update";
  parent->SetActive(true);
  EXPECT_EQ(log.back(), "c:enable");
}

TEST(Lifecycle, InactiveObjectCreatesOnFirstActivation) {
  std::vector<std::string> log;  // outlives the world, whose teardown still logs
  TestWorld tw;
  SceneObject* o = CreateObject("o");
  // Inactive before the probe is added, so leaving AddProbe triggers nothing and the first
  // activation delivers both hooks.
  o->SetActive(false);
  AddProbe(o, log, "p");
  EXPECT_TRUE(log.empty());
  o->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"p:create", "p:enable"}));
}

TEST(Lifecycle, DelayedDestroyWaitsInScaledTime) {
  TestWorld tw;
  Ref<SceneObject> o = CreateObject("o");
  Time::SetTimeScale(0.5f);
  Destroy(o.Get(), 1.0f);
  // At half speed, 1.9 real seconds count as 0.95, short of the 1.0 delay. The further 0.2 brings
  // the total to 2.1 real, or 1.05 scaled, and the object goes.
  tw.StepSeconds(1.9);
  EXPECT_TRUE(o);
  tw.StepSeconds(0.2);
  EXPECT_FALSE(o);
}

TEST(Scenes, LoadReplacesSceneAndKeepsPersistentObjects) {
  TestWorld tw;
  World& w = tw.world();
  w.AddSceneToBuild("Menu", [](Scene&) { CreateObject("menu-thing"); });
  w.AddSceneToBuild("LVL$a$1", [](Scene&) { CreateObject("level-thing"); });
  // Loads at once by build index, whereas LoadScene below takes a name, returns whether it was
  // accepted and acts at the end of the frame.
  ASSERT_TRUE(w.LoadSceneNow(0));
  Ref<SceneObject> keep = CreateObject("keeper");
  // Exempts the object from the clearing of the old scene; menu-thing, created by the builder, is
  // not exempt.
  DontDestroyOnLoad(keep.Get());
  Ref<SceneObject> menu = w.Find("menu-thing");
  ASSERT_TRUE(menu);
  EXPECT_TRUE(w.LoadScene("LVL$a$1"));
  EXPECT_TRUE(menu) << "loading waits for the end of the frame";
  tw.Step();
  EXPECT_FALSE(menu);
  EXPECT_TRUE(keep);
  EXPECT_EQ(w.activeScene().name(), "LVL$a$1");
  EXPECT_NE(w.Find("level-thing"), nullptr);
  EXPECT_FALSE(w.LoadScene("Nope"));
}

TEST(Scenes, FailedBuilderLeavesNothingHalfBuilt) {
  TestWorld tw;
  World& w = tw.world();
  // Throws after one object already exists. The exception must not escape LoadSceneNow, and that
  // object must not remain.
  w.AddSceneToBuild("Broken", [](Scene&) {
    CreateObject("half");
    throw std::runtime_error("content/broken.scene: $.stages[0]: unknown template");
  });
  w.LoadSceneNow(0);
  EXPECT_EQ(w.Find("half"), nullptr);
}

TEST(Lookups, ByTypeNameAndPath) {
  TestWorld tw;
  struct Marker : Component {};
  SceneObject* root = CreateObject("Root");
  SceneObject* a = CreateObject("A", root);
  SceneObject* b = CreateObject("B", a);
  b->AddComponent<Marker>();
  SceneObject* hidden = CreateObject("Hidden", root);
  hidden->AddComponent<Marker>();
  // Its Marker is now left out of searches unless they are passed true, which is the difference
  // between the counts of 1 and 2.
  hidden->SetActive(false);
  // A path given to an object starts at its children, one given to the world starts with the
  // root's name; the world also finds a bare name at depth.
  EXPECT_EQ(root->Find("A/B"), b);
  EXPECT_EQ(root->Find("A/C"), nullptr);
  EXPECT_EQ(tw.world().Find("Root/A/B"), b);
  EXPECT_EQ(tw.world().Find("B"), b);
  EXPECT_EQ(FindObjectsOfType<Marker>().size(), 1u);
  EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 2u);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
  // The search upwards begins with the object itself, so b's own Marker answers.
  EXPECT_EQ(b->GetComponentInParent<Marker>(), b->GetComponent<Marker>());
}

// World poses are kept between reads; whatever moves, a parent, a grandparent, a new
// parent, the answer must be the one worked out afresh.
TEST(Scenes, WorldPosesFollowEveryChangeUpTheHierarchy) {
  TestWorld tw;
  Ref<SceneObject> a = CreateObject("a"), b = CreateObject("b"), c = CreateObject("c"),
                   d = CreateObject("d");
  b->SetParent(a.Get());
  c->SetParent(b.Get());
  c->transform().SetLocalPosition({1, 0, 0});
  // Reads the position after each change, then maps it back through the inverse, which must give
  // c's own origin. A stale inverse beside a fresh pose would fail the second part.
  auto expect = [&](const Vec3& want, const char* after) {
    const Vec3 got = c->transform().position();
    EXPECT_NEAR(got.x, want.x, 1e-5f) << after;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << after;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << after;
    const Vec3 back = c->transform().InverseTransformPoint(got);
    EXPECT_NEAR(back.x, 0, 1e-5f) << after << ": the inverse is as fresh as the pose";
  };
  expect({1, 0, 0}, "set up");
  a->transform().SetLocalPosition({0, 5, 0});
  expect({1, 5, 0}, "grandparent moved");
  // A quarter turn about z carries c's offset from (1,0,0) to (0,1,0), on top of the grandparent's
  // height of 5.
  b->transform().SetLocalRotation(Euler({0, 0, 90}));
  expect({0, 6, 0}, "parent turned");
  EXPECT_NEAR(c->transform().up().x, -1, 1e-5f) << "rotations follow too";
  // The scale works from a's origin at height 5: the offset of 1 becomes 2, giving 7.
  a->transform().SetLocalScale({2, 2, 2});
  expect({0, 7, 0}, "grandparent scaled");
  d->transform().SetLocalPosition({10, 0, 0});
  // With false the local (1,0,0) is reused under d, so 10 + 1 = 11.
  c->SetParent(d.Get(), false);
  expect({11, 0, 0}, "new parent, local pose kept");
  // With true the local position is worked out anew: (11,-5,0) from a, halved by its scale and
  // turned back by b, gives (-2.5,-5.5,0).
  c->SetParent(b.Get(), true);
  expect({11, 0, 0}, "back under the old parent, world pose kept");
  a->transform().SetLocalPosition({0, 0, 0});
  expect({11, -5, 0}, "grandparent moved again");
}

// GetComponent keeps its recent answers; adding, destroying and reaping components must
// change them at once.
TEST(Scenes, ComponentLookupsFollowAddsAndDestructions) {
  TestWorld tw;
  // Deliberately not a Component, so lookups by it have to cross to a second base class.
  struct Speaker {
    virtual ~Speaker() = default;
    virtual int Word() const = 0;
  };
  struct Loud : Component, Speaker {
    int Word() const override { return 1; }
  };
  struct Quiet : Component, Speaker {
    int Word() const override { return 2; }
  };
  SceneObject* o = CreateObject("o");
  // These misses come first so that a remembered "none" would show up once Loud is added.
  EXPECT_EQ(o->GetComponent<Speaker>(), nullptr);
  EXPECT_EQ(o->GetComponent<Loud>(), nullptr);
  auto* loud = o->AddComponent<Loud>();
  ASSERT_NE(o->GetComponent<Speaker>(), nullptr) << "a component added after a miss is found";
  EXPECT_EQ(o->GetComponent<Speaker>()->Word(), 1) << "found through a second base";
  EXPECT_EQ(o->GetComponent<Loud>(), loud);
  o->AddComponent<Quiet>();
  EXPECT_EQ(o->GetComponent<Speaker>()->Word(), 1) << "the first match still answers";
  // Only marked here, with removal waiting for the step; lookups must pass over it already.
  Destroy(loud);
  EXPECT_EQ(o->GetComponent<Speaker>()->Word(), 2) << "one marked for destruction is passed over";
  EXPECT_EQ(o->GetComponent<Loud>(), nullptr);
  tw.Step();  // reaped
  EXPECT_EQ(o->GetComponent<Loud>(), nullptr);
  EXPECT_EQ(o->GetComponent<Speaker>()->Word(), 2);
  // Added after Quiet, so Loud is found by its own type while Quiet still comes first as a
  // Speaker.
  auto* again = o->AddComponent<Loud>();
  EXPECT_EQ(o->GetComponent<Loud>(), again);
  EXPECT_EQ(o->GetComponent<Speaker>()->Word(), 2) << "order of the components, not of the lookups";
}
