/*
 * Exercises the controller of the global time scale, which moves it either by a stepped channel
 * from a recorded scale to a target or by a smooth ramp between two given scales. Each test
 * creates a TestWorld before the component, starts a change, advances frames with Step and reads
 * the result from the static Time. Tests and controller write the same global scale, so the order
 * of setting it and creating the component matters. The last tests cover the single registered
 * instance, the game pause and the hooks in PlayerContext.
 */
#include "src/player/time_controll.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/game/game_events.h"
#include "src/game/level_context.h"
#include "src/player/player_context.h"
#include "src/stage/stage_context.h"

using namespace engine;

namespace {

TimeControll* MakeTimeControll() {
  return CreateObject("TimeControll")->AddComponent<TimeControll>();
}

// The physics step must follow every change of the time scale.
void ExpectStepFollowsScale() {
  // At normal speed the step is 0.02 s; at scale 0.105 it must be 0.0021 s.
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f * Time::timeScale());
}

}  // namespace

TEST(TimeControll, ChannelTakesFifteenStepsAndStopsShortOfTheTarget) {
  TestWorld tw;
  // Set before the component exists, because the channel starts from the scale recorded at
  // creation.
  TimeControll::ApplyTimeScale(TimeControll::SlowTime);
  TimeControll* tc = MakeTimeControll();
  EXPECT_FLOAT_EQ(tc->ChannelledTime(), 0.105f) << "records the scale at creation";

  tc->ChannelTimeTo(1.0f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.105f) << "step 0 applies the start value at once";
  // Each step waits 0.003 s of scaled time: at slow speeds a step can span two frames.
  std::vector<float> steps{Time::timeScale()};
  for (int f = 0; f < 60 && tc->IsChanneling(); ++f) {
    tw.Step();
    ExpectStepFollowsScale();
    // Frames in which the channel was still waiting add no entry, so the size counts steps, not
    // frames.
    if (Time::timeScale() != steps.back()) steps.push_back(Time::timeScale());
  }
  EXPECT_FALSE(tc->IsChanneling());
  ASSERT_EQ(steps.size(), 15u);
  // Step i lies i fifteenths of the way: step 1 is 0.105 + 0.895 / 15 = 0.1647 and the last, i =
  // 14, is 0.9403, so the target 1 is never reached.
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_NEAR(steps[i], 0.105f + (1 - 0.105f) * i / 15, 1e-5) << i;
  EXPECT_NEAR(Time::timeScale(), 0.940f, 5e-4);
  EXPECT_FLOAT_EQ(tc->ChannelledTime(), Time::timeScale());
  tw.Step(10);
  EXPECT_NEAR(Time::timeScale(), 0.940f, 5e-4) << "nothing after the fifteenth step";
}

TEST(TimeControll, ChannelFromTheTargetAppliesItOnEveryStep) {
  TestWorld tw;
  TimeControll* tc = MakeTimeControll();
  tc->ChannelTimeTo(1.0f);
  for (int f = 0; f < 16; ++f) {
    // Something else (the aim) slows time between the channel's steps; the channel writes
    // its value back on each of its frames.
    Time::SetTimeScale(0.5f);
    tw.Step();
    // Step 0 ran inside ChannelTimeTo, so frames 0 to 13 carry steps 1 to 14. Frame 14 is left
    // unchecked, and by frame 15 the 0.5 must survive.
    if (f < 14) {
      EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << f;
    }
  }
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << "the channel has ended";
}

TEST(TimeControll, FrozenControllerIgnoresChannelsButNotRamps) {
  TestWorld tw;
  TimeControll* tc = MakeTimeControll();
  TimeControll::ApplyTimeScale(0.3f);
  tc->PauseTimeControl();
  tc->ChannelTimeTo(1.0f);
  tw.Step(20);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
  EXPECT_FALSE(tc->IsChanneling());

  tc->ChangeTimeScaleSmoothly(1.0f, 0.5f, 0.1f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "a ramp starts even while frozen";
  ExpectStepFollowsScale();

  tc->UnpauseTimeControl();
  tc->ChannelTimeTo(1.0f);
  EXPECT_TRUE(tc->IsChanneling());
}

TEST(TimeControll, FreezingStopsARunningChannelAndRamp) {
  TestWorld tw;
  TimeControll* tc = MakeTimeControll();
  TimeControll::ApplyTimeScale(0.105f);
  tc->ChangeTimeScaleSmoothly(1.0f, 0.105f, 1.0f);
  tw.Step(10);
  float left = Time::timeScale();
  // Both bounds make sure the freeze catches the ramp midway; a ramp already over would pass the
  // checks below without testing anything.
  EXPECT_LT(left, 1.0f);
  EXPECT_GT(left, 0.105f);
  tc->PauseTimeControl();
  tw.Step(30);
  EXPECT_FLOAT_EQ(Time::timeScale(), left) << "the scale stays where the ramp left it";
  EXPECT_FALSE(tc->IsRamping());
}

TEST(TimeControll, RampFallsLinearlyInScaledTimeAndStopsShortOfTarget) {
  TestWorld tw({.frameTime = 0.02f});
  TimeControll* tc = MakeTimeControll();
  const float from = 1.0f, to = 0.105f, total = 0.5f;
  tw.Step();
  // Replays the countdown: each frame takes off that frame's scaled time.
  float remaining = total - Time::deltaTime();
  tc->ChangeTimeScaleSmoothly(from, to, total);
  EXPECT_FLOAT_EQ(Time::timeScale(), from) << "the first frame applies `from`";
  int frames = 0;
  while (tc->IsRamping() && frames < 500) {
    tw.Step();
    ++frames;
    if (!tc->IsRamping()) break;
    // The call itself took off one frame, so 0.48 s remain for the first comparison: 1 - 0.895 *
    // (1 - 0.96) = 0.9642.
    float expected = from + (to - from) * (1 - remaining / total);
    ASSERT_NEAR(Time::timeScale(), expected, 1e-4) << "frame " << frames;
    ExpectStepFollowsScale();
    remaining -= Time::deltaTime();  // this frame's scaled time
  }
  EXPECT_GT(Time::timeScale(), to) << "ends slightly short of the target";
  EXPECT_NEAR(Time::timeScale(), to, 0.05f);
  EXPECT_GT(frames * 0.02f, total) << "a ramp towards slow motion takes longer in real time";
}

TEST(TimeControll, RampOfZeroLengthOnlyAppliesFrom) {
  TestWorld tw;
  TimeControll* tc = MakeTimeControll();
  tc->ChangeTimeScaleSmoothly(0.4f, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.4f);
  ExpectStepFollowsScale();
  tw.Step(5);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.4f);
}

TEST(TimeControll, NewRampReplacesTheRunningOne) {
  TestWorld tw;
  TimeControll* tc = MakeTimeControll();
  tc->ChangeTimeScaleSmoothly(1.0f, 0.105f, 2.0f);
  tw.Step(3);
  // Equal ends make this ramp write a constant 0.2, so any other value would come from the first
  // one.
  tc->ChangeTimeScaleSmoothly(0.2f, 0.2f, 2.0f);
  tw.Step(30);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f) << "the first ramp no longer writes";
}

TEST(TimeControll, SecondCopyDestroysItselfAndTheFirstStaysRegistered) {
  TestWorld tw;
  TimeControll* first = MakeTimeControll();
  SceneObject* second = CreateObject("another");
  second->AddComponent<TimeControll>();
  EXPECT_TRUE(second->IsDestroyed());
  EXPECT_EQ(TimeControll::Singleton.Get(), first);
  Destroy(&first->gameObject());
  tw.Step();
  EXPECT_FALSE(TimeControll::Singleton);
}

TEST(TimeControll, ChannelWaitsOutAGamePauseAndResumesWhereItWas) {
  TestWorld tw;
  TimeControll::ApplyTimeScale(0.1f);
  TimeControll* tc = MakeTimeControll();
  tc->ChannelTimeTo(1.0f);
  tw.Step(4);
  const float before = Time::timeScale();
  Pause::SetPause();
  tw.Step(20);
  // Twenty frames would carry a running channel several steps on, so an equal scale shows that it
  // is held.
  EXPECT_FLOAT_EQ(Time::timeScale(), before);
  EXPECT_TRUE(tc->IsChanneling());
  Pause::OffPause();
  tw.Step(1);
  EXPECT_GT(Time::timeScale(), before);
  // One step is 0.9 / 15 = 0.06. The bound of about two steps excludes catching up on the paused
  // frames.
  EXPECT_LT(Time::timeScale(), before + (1 - 0.1f) / 15 * 2.01f) << "one more step, not a jump";
}

TEST(TimeControll, LevelFlowReachesTheControllerThroughItsHooks) {
  TestWorld tw;
  TimeControll* tc = MakeTimeControll();
  PlayerContext::Of().slowMotion->PauseTimeControl();
  EXPECT_TRUE(tc->IsPaused());
  PlayerContext::Of().slowMotion->UnpauseTimeControl();
  PlayerContext::Of().slowMotion->ChannelTimeTo(0.5f);
  EXPECT_TRUE(tc->IsChanneling());
  Destroy(&tc->gameObject());
  tw.Step();
  EXPECT_FALSE(PlayerContext::Of().slowMotion.IsBound()) << "dies with the controller";
}
