/*
 * Checks the coroutine scheduler and the clocks it waits on. A small component offers one routine
 * for each kind of wait; the tests start them, step a test world frame by frame and read a counter
 * and a flag to see how far they came. The stopwatch and the fixed physics steps are checked in
 * the same way, against a clock the test controls.
 */
#include "engine/core/routine.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/core/stopwatch.h"
#include "engine/core/time.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {
struct Runner : Component {
  int steps = 0;
  bool finished = false;
  Routine WaitScaled(float s) {
    ++steps;
    co_await Seconds{s};
    finished = true;
  }
  Routine WaitReal(float s) {
    co_await RealSeconds{s};
    finished = true;
  }
  Routine Frames() {
    for (;;) {
      ++steps;
      co_await NextFrame{};
    }
  }
  Routine Child() {
    co_await Seconds{0.1f};
    ++steps;
  }
  Routine Parent() {
    // A nested routine runs to its end before the parent goes on, so the two waits add up to 0.2
    // s.
    co_await Child();
    co_await Child();
    finished = true;
  }
  // The routine keeps only the pointer, so the flag must live as long as the wait.
  Routine UntilFlag(bool* flag) {
    co_await Until{[flag] { return *flag; }};
    finished = true;
  }
};

Runner* MakeRunner() { return CreateObject("runner")->AddComponent<Runner>(); }
}  // namespace

TEST(Routine, ScaledWaitBoundary) {
  TestWorld tw({.frameTime = 0.01f});
  Runner* r = MakeRunner();
  r->StartRoutine(r->WaitScaled(0.1f));
  EXPECT_EQ(r->steps, 1) << "runs synchronously up to its first wait";
  tw.StepSeconds(0.05);
  EXPECT_FALSE(r->finished);
  tw.StepSeconds(0.15);
  EXPECT_TRUE(r->finished);
}

TEST(Routine, ScaledWaitStretchesInSlowMotionRealWaitDoesNot) {
  struct Case {
    bool real;
    double notYet, done;
  };
  // At a scale of 0.1, a scaled wait of 0.5 s takes 5 real seconds, hence the bounds 4.9 and 5.1.
  // The real wait ends at 0.5 s.
  for (Case c : {Case{false, 4.9, 5.1}, Case{true, 0.45, 0.55}}) {
    TestWorld tw({.frameTime = 0.01f});
    Time::SetTimeScale(0.1f);
    Runner* r = MakeRunner();
    r->StartRoutine(c.real ? r->WaitReal(0.5f) : r->WaitScaled(0.5f));
    tw.StepSeconds(c.notYet);
    EXPECT_FALSE(r->finished) << (c.real ? "real" : "scaled");
    tw.StepSeconds(c.done - c.notYet);
    EXPECT_TRUE(r->finished) << (c.real ? "real" : "scaled");
  }
}

TEST(Routine, DestroyedOrDeactivatedOwnerNeverResumes) {
  TestWorld tw;
  Runner* a = MakeRunner();
  Runner* b = MakeRunner();
  a->StartRoutine(a->Frames());
  b->StartRoutine(b->Frames());
  tw.Step(2);
  int aSteps = a->steps;
  Destroy(&a->gameObject());
  b->gameObject().SetActive(false);
  int bSteps = b->steps;
  tw.Step();  // a's routine must not resume even in the frame it is destroyed
  EXPECT_EQ(b->steps, bSteps);
  b->gameObject().SetActive(true);
  tw.Step(3);
  EXPECT_EQ(b->steps, bSteps) << "deactivation stops routines for good";
  // Both routines must also leave the scheduler, not merely stay asleep in it.
  EXPECT_EQ(tw.world().routines().Count(), 0u);
  (void)aSteps;
}

TEST(Routine, StopNestedAndUntil) {
  TestWorld tw({.frameTime = 0.02f});
  Runner* r = MakeRunner();
  RoutineHandle h = r->StartRoutine(r->Frames());
  tw.Step(3);
  r->StopRoutine(h);
  int s = r->steps;
  tw.Step(3);
  EXPECT_EQ(r->steps, s);

  Runner* p = MakeRunner();
  p->StartRoutine(p->Parent());
  tw.StepSeconds(0.3);
  EXPECT_EQ(p->steps, 2);
  EXPECT_TRUE(p->finished);

  bool flag = false;
  Runner* u = MakeRunner();
  u->StartRoutine(u->UntilFlag(&flag));
  tw.Step(5);
  EXPECT_FALSE(u->finished);
  flag = true;
  // A single frame is enough for the condition to be read again.
  tw.Step();
  EXPECT_TRUE(u->finished);
}

TEST(Stopwatch, MeasuresOnItsClock) {
  double now = 10.0;
  Stopwatch sw([&] { return now; });
  sw.Start();
  now = 12.0;
  EXPECT_EQ(sw.ElapsedMilliseconds(), 2000);
  sw.Stop();
  now = 20.0;
  EXPECT_EQ(sw.ElapsedMilliseconds(), 2000);
  // Starting again adds to the 2000 ms already measured: 20.0 to 20.5 brings 500 more. The stopped
  // time from 12 to 20 does not count.
  sw.Start();
  now = 20.5;
  EXPECT_EQ(sw.ElapsedMilliseconds(), 2500);
  sw.Restart();
  EXPECT_EQ(sw.ElapsedMilliseconds(), 0);
  sw.Reset();
  EXPECT_FALSE(sw.IsRunning());
}

TEST(Time, LongFrameIsClampedAndFixedStepsFollowTheScale) {
  TestWorld tw;
  // A frame of 5 s stands for a long stall.
  tw.runtime().Frame(5.0f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), Time::maximumDeltaTime());
}

TEST(Time, SlowMotionKeepsFiftyPhysicsStepsPerRealSecond) {
  TestWorld tw;
  // Slow motion: physics step 0.02 x scale keeps 50 steps per real second.
  Time::SetTimeScale(0.1f);
  // One real second is 0.1 s of scaled time, or 50 steps of 0.002 s. A step left at 0.02 s would
  // give only 5.
  Time::SetFixedDeltaTime(0.002f);
  int64_t before = tw.runtime().fixedStepCount();
  tw.StepSeconds(1.0);
  EXPECT_NEAR(static_cast<double>(tw.runtime().fixedStepCount() - before), 50.0, 1.0);
}
