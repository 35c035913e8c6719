#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"

#include "src/player/line_trajectory.h"
#include "src/player/time_controll.h"

#include "tests/player/stage_fixture.h"

using namespace engine;

namespace {

// Records the body's position at every physics step, against the physics clock.
struct FlightRecorder : Component {
  Ref<SceneObject> target;
  std::vector<std::pair<double, Vec3>> samples;
  void FixedUpdate() override {
    // FixedUpdate runs before this step: the pose is the one of the step before.
    if (target)
      samples.push_back(
          {Time::state().fixedTime - Time::fixedDeltaTime(), target->transform().position()});
  }
  // Linear interpolation at physics time `t`.
  Vec3 At(double t) const {
    for (size_t i = 1; i < samples.size(); ++i)
      if (samples[i].first >= t) {
        const auto& [t0, p0] = samples[i - 1];
        const auto& [t1, p1] = samples[i];
        float f = t1 > t0 ? static_cast<float>((t - t0) / (t1 - t0)) : 0.0f;
        return p0 + (p1 - p0) * f;
      }
    return samples.empty() ? Vec3(0) : samples.back().second;
  }
};

// Holds the pointer down at `from`, drags to `to` and holds for `frames` frames.
void PressDragHold(TestWorld& tw, Vec2 from, Vec2 to, int frames) {
  tw.PointerDown(from);
  tw.Step();
  tw.PointerMove(to);
  tw.Step(frames);
}

}  // namespace

TEST(ScriptedRun, AimSlowsTimeLeapFollowsThePreviewLandsAndLeapsAgainFromAWall) {
  TestWorld tw;
  StageFixture f;
  Player& p = *f.player;
  tw.Step(30);  // settle on the floor
  ASSERT_TRUE(p.PlayerPhysics().CheckGroundContact());

  // Press and drag up and to the left, and hold.
  PressDragHold(tw, {960, 400}, {760, 600}, 1);
  ASSERT_TRUE(p.Aim().Active());
  ASSERT_TRUE(LineTrajectory::Singleton->IsShown()) << "the preview shows while aiming";
  float lastScale = Time::timeScale();
  for (int i = 0; i < 60; ++i) {
    tw.Step();
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f * Time::timeScale())
        << "the physics step follows";
    if (lastScale > 0.105f) {
      EXPECT_LT(Time::timeScale(), lastScale);
    }
    lastScale = Time::timeScale();
  }
  EXPECT_LE(Time::timeScale(), 0.105f + 1e-6f);
  EXPECT_GT(Time::timeScale(), 0.105f * (1 - 7.0f / 60) - 1e-6f) << "stops just below the floor";
  ASSERT_TRUE(p.Aim().Points().has_value());
  const std::vector<Vec3> preview = *p.Aim().Points();
  const Vec3 force = p.Aim().GetTrajectory();
  EXPECT_LT(force.x, 0);
  EXPECT_GT(force.y, 0);

  // Release: the leap.
  auto* rec = CreateObject("recorder")->AddComponent<FlightRecorder>();
  rec->target = &p.gameObject();
  tw.PointerUp({760, 600});
  tw.Step();
  const double launch = Time::state().fixedTime;
  EXPECT_FALSE(p.Aim().Active());
  EXPECT_FALSE(LineTrajectory::Singleton->IsShown());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "time snaps back at the release, then ramps down";
  for (int i = 0; i < 40; ++i) tw.Step();
  for (int i = 1; i <= 4; ++i) {
    const Vec3 flown = rec->At(launch + 0.05 * i) + Vec3(0, -0.25f, 0);
    EXPECT_NEAR(glm::length(flown - preview[static_cast<size_t>(i)]), 0, 0.05f)
        << "path point " << i;
  }

  // It reaches the left wall and stays against it long enough to aim again.
  bool onWall = false;
  for (int i = 0; i < 2000 && !onWall; ++i) {
    tw.Step();
    onWall = p.PlayerPhysics().GetContacts().Left;
  }
  ASSERT_TRUE(onWall);
  const float wallY = p.transform().position().y;
  EXPECT_GT(wallY, 2.0f) << "above the floor";

  // A second leap from the wall, up and to the right.
  PressDragHold(tw, {960, 400}, {1160, 600}, 20);
  EXPECT_TRUE(p.PlayerPhysics().GetContacts().Left) << "still on the wall while aiming";
  tw.PointerUp({1160, 600});
  tw.Step();
  for (int i = 0; i < 600; ++i) tw.Step();
  EXPECT_GT(p.transform().position().x, -8 + 2.0f) << "left the wall";
  EXPECT_FALSE(p.PlayerPhysics().GetContacts().Left);
}
