/*
 * Steps a test world by frames or seconds and checks particle systems and a trail through their
 * counts and play flags. Particles come from bursts, a rate or a direct Emit, then age out as the
 * world steps, so the expected counts follow from emission times and lifetimes. The time scale and
 * the random seed are set through static calls, outside the objects under test.
 */
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

struct Effects : ::testing::Test {
  TestWorld tw{{.physics = false}};
  // Silent until told otherwise: no play on awake and a zero rate. The 10 s lifetime outlasts the
  // runs here, so unless a test shortens it, no particle dies of age.
  ParticleSystem* System(const char* name = "fx", SceneObject* parent = nullptr) {
    auto* ps = CreateObject(name, parent)->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startLifetime = 10;
    ps->emission.rateOverTime = 0;
    return ps;
  }
};

TEST_F(Effects, BurstLivesItsLifetimeThenTheSystemStops) {
  auto* ps = System();
  ps->main.startLifetime = 0.5f;
  ps->main.duration = 0.4f;
  // 20 at 0 s, then 5 at 0.2 s and 5 at 0.3 s, make 30. All are alive at about 0.37 s, as the
  // first die at 0.5 s; the last die near 0.8 s, before the final check.
  ps->emission.bursts = {{.time = 0, .count = 20},
                         {.time = 0.2f, .count = 5, .cycles = 2, .interval = 0.1f}};
  ps->Play();
  tw.Step(1);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 20);
  tw.StepSeconds(0.35);  // both cycles of the second burst have fired
  EXPECT_EQ(ps->particleCount(), 30);
  tw.StepSeconds(0.6);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(Effects, RateEmitterStopsEmittingAfterItsDuration) {
  auto* ps = System();
  ps->main.duration = 1;
  ps->emission.rateOverTime = 60;
  ps->Play();
  tw.StepSeconds(0.5);
  EXPECT_NEAR(ps->particleCount(), 30, 1);
  tw.StepSeconds(1.5);
  EXPECT_EQ(ps->particleCount(), 60);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());  // until the last particle is gone
}

TEST_F(Effects, StopClearAndPlayReachChildren) {
  auto* parent = System("effect");
  auto* child = System("sparks", &parent->gameObject());
  parent->main.loop = child->main.loop = true;
  parent->emission.rateOverTime = child->emission.rateOverTime = 30;
  parent->Play();
  tw.StepSeconds(0.5);
  EXPECT_TRUE(child->isPlaying());
  int alive = child->particleCount();
  EXPECT_GT(alive, 10);

  parent->Stop();  // emission ends, particles live on
  tw.StepSeconds(0.5);
  EXPECT_FALSE(child->isPlaying());
  EXPECT_EQ(child->particleCount(), alive);

  parent->Play(false);
  // The child still holds its earlier particles, so its zero count shows that Clear reaches it.
  parent->Clear();
  EXPECT_EQ(child->particleCount(), 0);
  EXPECT_TRUE(parent->isPlaying());
  parent->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(parent->particleCount(), 0);
}

TEST_F(Effects, ParticlesAgeInScaledTimeUnlessUnscaled) {
  auto* scaled = System("scaled");
  auto* unscaled = System("unscaled");
  for (auto* ps : {scaled, unscaled}) {
    ps->main.startLifetime = 1;
    ps->Emit(5);
  }
  unscaled->main.useUnscaledTime = true;
  Time::SetTimeScale(0.25f);
  tw.StepSeconds(2);  // 0.5 s of game time
  EXPECT_EQ(scaled->particleCount(), 5);
  EXPECT_EQ(unscaled->particleCount(), 0);
  Time::SetTimeScale(1);
}

TEST_F(Effects, EffectsDoNotShiftTheGamesRandomSequence) {
  auto run = [&](bool withEffect) {
    Random::Seed(42);
    if (withEffect) {
      auto* ps = System();
      // Ranges and a sphere give the emission something to randomise; drawing from the seeded
      // sequence would change the next value.
      ps->main.startSpeed = {1, 5};
      ps->main.startSize = {0.1f, 0.4f};
      ps->shape.shape = ParticleShape::Sphere;
      ps->Emit(50);
    }
    return Random::Value();
  };
  EXPECT_EQ(run(false), run(true));
}

TEST_F(Effects, TrailKeepsRecentPointsOldestFirst) {
  auto* o = CreateObject("shell");
  auto* trail = o->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  // Steps of 0.1 exceed this distance, so each frame leaves a point.
  trail->minVertexDistance = 0.05f;
  for (int i = 0; i < 60; ++i) {
    o->transform().SetPosition({0.1f * static_cast<float>(i), 0, 0});
    tw.Step(1);
  }
  // 0.5 s at 60 frames a second, one point per frame.
  EXPECT_NEAR(trail->positionCount(), 30, 1);
  auto pts = trail->GetPositions();
  ASSERT_FALSE(pts.empty());
  EXPECT_LT(pts.front().x, pts.back().x);
  EXPECT_NEAR(pts.back().x, 5.9f, 1e-4f);
  EXPECT_GT(pts.front().x, 5.9f - 0.1f * 32);

  // Small moves are merged; a still object adds nothing.
  int before = trail->positionCount();
  // Only 0.02 from the last point, under the 0.05 minimum, while older points may expire.
  o->transform().SetPosition({5.92f, 0, 0});
  tw.Step(1);
  EXPECT_LE(trail->positionCount(), before);

  // Existing points still expire while emission is off, and 0.6 s outlasts the 0.5 s they are
  // kept.
  trail->emitting = false;
  o->transform().SetPosition({9, 0, 0});
  tw.StepSeconds(0.6);
  EXPECT_EQ(trail->positionCount(), 0);
  trail->emitting = true;
  tw.Step(1);
  EXPECT_EQ(trail->positionCount(), 1);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

}  // namespace
