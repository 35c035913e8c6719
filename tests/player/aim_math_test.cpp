#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/platform/input.h"
#include "engine/testing/test_world.h"

#include "src/player/hover_jump.h"
#include "src/player/trajectory.h"

using namespace engine;

namespace {

// The side-view camera's conversion of a screen drag: right axis horizontal.
Vec3 ToWorld(Vec2 d) { return -Vec3(1, 0, 0) * d.x - Up() * d.y; }

// Presses at `from` and reads the launch velocity for the pointer at `to`.
Vec3 AimForce(TestWorld& tw, HoverJump& hj, Vec2 from, Vec2 to, const Vec3* touched = nullptr) {
  tw.PointerDown(from);
  tw.Step();
  hj.StartDetectTrajectory(Input::Pointer());
  return hj.ForceFromWorldDrag(ToWorld(hj.ExtendedDrag(to)), touched);
}

}  // namespace

TEST(Trajectory, SemiImplicitStepsCoverFourHundredFiftyMilliseconds) {
  auto p = Trajectory::CreateTrajectory(10, 0.05f, 20.0f, Vec3(1, 0, 0), Vec3(0, -10, 0));
  ASSERT_EQ(p.size(), 10u);
  EXPECT_EQ(p[0], Vec3(0));
  // Gravity is added to the velocity before each move: y_n = g dt^2 n(n+1)/2.
  EXPECT_NEAR(p[1].y, -10 * 0.0025f, 1e-6);
  EXPECT_NEAR(p[9].x, 9 * 0.05f * 20, 1e-4);
  EXPECT_NEAR(p[9].y, -10 * 0.0025f * 45, 1e-4);
  EXPECT_TRUE(Trajectory::CreateTrajectory(0, 0.05f, 1, Vec3(1, 0, 0), Vec3(0)).empty());
}

TEST(HoverJump, DragLengthSetsTheLaunchSpeedBetweenTheBounds) {
  struct Case {
    float dragPixels;
    float speed;
  };
  // Bounds 300/500: every drag is lengthened by 300 pixels, then clamped to 500.
  for (Case c : {Case{100, 20}, Case{200, 25}, Case{350, 25}, Case{1, 15.05f}}) {
    TestWorld tw;
    HoverJump hj;
    Vec3 f = AimForce(tw, hj, {500, 500}, {500 + c.dragPixels, 500});
    EXPECT_NEAR(glm::length(f), c.speed, 1e-3) << c.dragPixels;
    EXPECT_GT(f.x, 0) << "the leap follows the drag";
    EXPECT_NEAR(f.y, 0, 1e-5);
  }
}

TEST(HoverJump, PlayersBoundsReplaceTheConstructedOnes) {
  TestWorld tw;
  HoverJump hj;
  EXPECT_FLOAT_EQ(hj.MinForce(), 300);
  EXPECT_FLOAT_EQ(hj.MaxForce(), 500);
  hj.SetForce(200, 600);
  Vec3 f = AimForce(tw, hj, {500, 500}, {500, 1500});  // screen y grows upwards
  EXPECT_NEAR(f.y, 600 * 0.05f, 1e-4);
}

TEST(HoverJump, TapLeapsStraightUpUnlessTheBodyTouchesACeiling) {
  TestWorld tw;
  HoverJump hj;
  Vec3 f = AimForce(tw, hj, {700, 300}, {700, 300});
  EXPECT_NEAR(f.x, 0, 1e-6);
  EXPECT_NEAR(f.y, 0.05f * 300, 1e-4);

  const Vec3 ceiling(0, -1, 0);
  EXPECT_EQ(hj.ForceFromWorldDrag(ToWorld(hj.ExtendedDrag({700, 300})), &ceiling), Vec3(0));
}

TEST(HoverJump, SurfacesDropOnlyThePartThatPointsIntoThem) {
  struct Case {
    const char* what;
    Vec3 normal;
    Vec2 to;  // pointer position for a press at (1000, 1000)
    Vec3 expectDirection;
  };
  const Case cases[] = {
      // floor under the body: a downward aim gives nothing, a sideways-down one slides
      {"floor, straight down", {0, 1, 0}, {1000, 700}, {0, 0, 0}},
      {"floor, down-left", {0, 1, 0}, {700, 700}, {-1, 0, 0}},
      {"floor, up", {0, 1, 0}, {1000, 1300}, {0, 1, 0}},
      // wall on the left of the body (normal +x): aiming left keeps only the vertical part
      {"left wall, up-left", {1, 0, 0}, {700, 1300}, {0, 1, 0}},
      {"left wall, right", {1, 0, 0}, {1300, 1000}, {1, 0, 0}},
      {"right wall, up-right", {-1, 0, 0}, {1300, 1300}, {0, 1, 0}},
      // a slope is not axis-aligned: nothing is dropped
      {"slope", glm::normalize(Vec3(1, 1, 0)), {1000, 700}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    TestWorld tw;
    HoverJump hj;
    Vec3 f = AimForce(tw, hj, {1000, 1000}, c.to, &c.normal);
    if (c.expectDirection == Vec3(0)) {
      EXPECT_EQ(f, Vec3(0)) << c.what;
    } else {
      EXPECT_NEAR(glm::dot(Normalized(f), c.expectDirection), 1, 1e-5) << c.what;
      EXPECT_GE(glm::length(f), 15 - 1e-3) << c.what;
    }
  }
}

TEST(HoverJump, OnlyAFreshPressNotClaimedByTheInterfaceStartsAnAim) {
  TestWorld tw;
  HoverJump hj;
  EXPECT_FALSE(Input::multiTouchEnabled()) << "only the first touch aims";
  tw.PointerDown({10, 10});
  tw.Step();
  EXPECT_TRUE(hj.CheckMouseClickHover(Input::Pointer()));
  tw.Step();
  EXPECT_FALSE(hj.CheckMouseClickHover(Input::Pointer())) << "held, not pressed this frame";
  tw.PointerUp({10, 10});
  tw.Step();
  tw.PointerDown({10, 10});
  tw.Step();
  Input::SetPointerClaimedByUI(true);  // the press began on a button
  EXPECT_FALSE(hj.CheckMouseClickHover(Input::Pointer()));
}

// The aim acts on the value it is handed, whatever the input system holds this frame.
TEST(HoverJump, TheAimWorksOnTheHandedPointerValue) {
  TestWorld tw;
  HoverJump hj;
  EXPECT_TRUE(hj.CheckMouseClickHover({.down = true, .held = true, .position = {10, 10}}));
  EXPECT_FALSE(hj.CheckMouseClickHover({.down = true, .held = true, .claimedByUI = true}));
  hj.StartDetectTrajectory({.down = true, .held = true, .position = {300, 200}});
  EXPECT_FALSE(hj.CheckDisable({.held = true, .position = {320, 180}}));
  EXPECT_TRUE(hj.CheckDisable({.up = true, .position = {320, 180}}));
}

TEST(HoverJump, ReleaseEndsTheAimOnlyWhileActive) {
  TestWorld tw;
  HoverJump hj;
  EXPECT_FALSE(hj.CheckDisable(Input::Pointer())) << "not active";
  tw.PointerDown({10, 10});
  tw.Step();
  hj.StartDetectTrajectory(Input::Pointer());
  EXPECT_FALSE(hj.CheckDisable(Input::Pointer()));
  tw.PointerUp({20, 10});
  tw.Step();
  EXPECT_TRUE(hj.CheckDisable(Input::Pointer()));
  hj.Disable();
  EXPECT_FALSE(hj.Active());
  EXPECT_FALSE(hj.CheckDisable(Input::Pointer()));
}
