/*
 * Plays out what happens when an enemy's shell meets the ninja or is turned back by it, and how a
 * hit enemy pushes the ninja away. A test builds a Fight, registers a shell template or makes a
 * soldier, launches a shell by hand or deals damage, then steps the simulated time and reads
 * health, velocity or constraints. A template has to be registered before it is launched, and a
 * shell's effects need steps to appear. Shells can be destroyed while time runs, so a test that
 * expects this holds a Ref, which turns false once the object is gone.
 */
#include "src/enemies/enemy/shell.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/beam_effect.h"
#include "src/player/take_damag.h"

#include "tests/enemies/fight_fixture.h"

using namespace engine;
using namespace fight;
using Game::Enemy::Shell::LaserShell;

namespace {

// A shell of template `name` placed at `at`, flying along `direction`.
template <class Kind = ::Shell>
Kind* Launch(const char* name, Vec3 at, Vec3 direction) {
  // The template is instantiated directly, with no weapon involved, so the calls that set up the
  // body and start the flight are made here. Normalizing keeps the length of the given vector out
  // of the start.
  SceneObject* o = Templates::Instantiate(name, at, LookRotation(direction));
  auto* shell = o->GetComponent<Kind>();
  shell->SetParamsRigidbody();
  shell->StartFly(Normalized(direction));
  return shell;
}

// The ninja in free flight at `velocity` (no gravity, so the test controls the course).
void Fly(Player& p, Vec3 velocity) {
  p.rigidbody->SetConstraints(kFreezePositionZ | kFreezeRotation);
  p.rigidbody->SetUseGravity(false);
  p.rigidbody->SetVelocity(velocity);
}

float DegreesBetween(Vec3 a, Vec3 b) { return Angle(a, b); }

}  // namespace

TEST(Shells, AShellThatReachesTheNinjaCostsOneHeartAndIsGone) {
  Fight f;
  RegisterShell("Bullet", 12, 0);
  f.tw.Step(30);
  int before = f.player().Health();
  Ref<Shell> shell = Launch("Bullet", {-6, 1, 0}, {1, 0, 0});
  // At speed 12 the shell covers 7.2 units in 0.6 s, enough to get from x = -6 past x = 0.
  f.tw.StepSeconds(0.6);
  EXPECT_FALSE(shell) << "destroyed by its hit";
  EXPECT_EQ(f.player().Health(), before - 1);
  EXPECT_TRUE(f.player().IsInvulnerable());
}

TEST(Shells, ANinjaFlyingHeadOnIntoACloseShellKnocksItDownForGood) {
  Fight f({}, {0, 6, 0});
  RegisterShell("Bullet", 10);
  f.tw.Step();
  int before = f.player().Health();
  Fly(f.player(), {-8, 0, 0});
  // Shell and ninja close the 1.4 units between them at 10 + 8 = 18 units per second.
  Shell* shell = Launch("Bullet", {-1.4f, 6, 0}, {1, 0, 0});
  f.tw.Step(2);  // it starts testing in the frame after it was made
  ASSERT_TRUE(shell->Reflected());
  EXPECT_TRUE(shell->shellData.Phys->useGravity()) << "it drops";
  EXPECT_EQ(shell->shellData.Mask & Layers::Bit(kLayerPlayer), 0u)
      << "and can no longer find the ninja";
  f.tw.Step(3);
  // Below -10 means it goes back faster than the speed of 10 it came with.
  EXPECT_LT(shell->shellData.Phys->velocity().x, -10) << "knocked back opposite its flight";
  f.tw.StepSeconds(2);
  EXPECT_EQ(f.player().Health(), before);
}

TEST(Shells, AStandingNinjaOrOneFlyingAwayDoesNotTurnAShell) {
  // At rest the ninja adds nothing to the closing speed of 10, and flying away at 8 it cuts it to
  // 2. Neither counts as flying head-on into the shell.
  for (Vec3 v : {Vec3(0), Vec3(8, 0, 0)}) {
    Fight f({}, {0, 6, 0});
    RegisterShell("Bullet", 10);
    f.tw.Step();
    Fly(f.player(), v);
    Shell* shell = Launch("Bullet", {-1.4f, 6, 0}, {1, 0, 0});
    f.tw.Step(2);
    EXPECT_FALSE(shell->Reflected());
  }
}

TEST(Shells, ANinjaLeapingAtAnEnemyBouncesShellsBackThreeTimesFasterAndIsNeverHurtByThem) {
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    Fight f({}, {0, 6, 0});
    // Seeding makes each pass repeatable. The angle check below is unsigned, so it accepts a turn
    // to either side.
    Random::Seed(seed);
    RegisterShell("Bullet", 10);
    f.tw.Step();
    int before = f.player().Health();
    Fly(f.player(), Vec3(0));
    f.player().InvulnerableToBullets = true;
    Shell* shell = Launch("Bullet", {-5, 6, 0}, {1, 0, 0});
    Ref<Shell> alive = shell;
    bool bounced = false;
    // Stops at the first frame that reports the bounce, so the velocity read below is the one just
    // given. The limit of 60 steps ends the loop if the shell is never turned.
    for (int i = 0; i < 60 && !bounced; ++i) {
      f.tw.Step();
      bounced = shell->Reflected();
    }
    ASSERT_TRUE(bounced);
    Vec3 v = shell->shellData.Phys->velocity();
    EXPECT_NEAR(Magnitude(v), 30, 1e-3f);
    EXPECT_NEAR(DegreesBetween(v, {-1, 0, 0}), 30, 1e-2f) << "30 degrees off its reverse course";
    EXPECT_NEAR(v.z, 0, 1e-5f);
    // Sent back at the ninja, which is no longer protected: still no damage.
    f.player().InvulnerableToBullets = false;
    shell->shellData.Phys->SetVelocity({10, 0, 0});
    shell->transform().SetPosition({-3, 6, 0});
    // From x = -3 at speed 10 the shell covers 5 units in this time, which takes it past x = 0.
    f.tw.StepSeconds(0.5);
    EXPECT_FALSE(alive) << "gone at its next hit";
    EXPECT_EQ(f.player().Health(), before);
  }
}

TEST(Shells, ATurnedShellThatHitsAWallIsGoneWithoutEffect) {
  Fight f({}, {0, 6, 0});
  RegisterShell("Bullet", 10, 5);
  SceneObject* wall = room::Box({-4, 6, 0}, {0.5f, 2, 2});
  auto* receiver = wall->AddComponent<TakeDamag>();
  // The receiver gives the wall a way to report damage; without one, a count of zero would prove
  // nothing.
  int hits = 0;
  receiver->Take.Add([&](int) { ++hits; });
  f.tw.Step();
  Fly(f.player(), Vec3(0));
  f.player().InvulnerableToBullets = true;
  // Launched between the wall and the ninja and away from the wall, so only a turned shell can
  // head for it.
  Ref<Shell> shell = Launch("Bullet", {-2, 6, 0}, {1, 0, 0});
  f.tw.StepSeconds(1);
  EXPECT_FALSE(shell);
  EXPECT_EQ(hits, 0);
}

TEST(Shells, ALaserShellTestsTheStreakItLeavesAndNothingBeforeItHasOne) {
  Fight f;
  RegisterShell<LaserShell>("LaserBolt", 16);
  f.tw.Step(30);
  int before = f.player().Health();
  // A bolt laid across the ninja without a streak yet: nothing.
  auto* bolt = Launch<LaserShell>("LaserBolt", {0, 1, 0}, {1, 0, 0});
  // Emission is switched off before the first step, so the trail never gets a point to test with.
  bolt->trailRenderer->emitting = false;
  f.tw.Step(5);
  EXPECT_EQ(bolt->trailRenderer->positionCount(), 0);
  EXPECT_EQ(f.player().Health(), before);
  // Removed so that the heart lost below can only be the work of the second bolt.
  Destroy(&bolt->gameObject());
  // A bolt flying through the ninja: its streak reaches it.
  Ref<LaserShell> second = Launch<LaserShell>("LaserBolt", {-3, 1, 0}, {1, 0, 0});
  f.tw.StepSeconds(0.5);
  EXPECT_EQ(f.player().Health(), before - 1);
  EXPECT_FALSE(second);
}

TEST(PushUpPlayer, AHitEnemySendsANearNinjaAwayAfterItsTimeAndAlwaysBuzzes) {
  // With a Radius of 3, the first position is within reach of the push and the second is outside
  // it.
  for (float x : {1.5f, 6.0f}) {
    SCOPED_TRACE(x);
    Fight f({}, {x, 1, 0});
    std::vector<int> buzz;
    Game::Enemy::PushUpPlayer* push;
    enemy_test::EnemySoldier* e;
    {
      Construction c;
      e = enemy_test::MakeSoldier({0, 0, 0}, 3);
      push = e->gameObject().AddComponent<Game::Enemy::PushUpPlayer>();
      push->Time = 0.25f;
      push->Radius = 3;
      push->Force = 12;
    }
    f.tw.Step(30);
    struct Buzz final : IPlayerSounds {
      std::vector<int>* buzz = nullptr;
      void Vibrate(int ms) override { buzz->push_back(ms); }
    } sounds;
    sounds.buzz = &buzz;
    PlayerContext::Of().sounds.Bind(sounds);
    Fly(f.player(), {0, 3, 0});
    // Freezing everything serves as a marker: the push resets the constraints to none, so reading
    // them tells whether it has happened.
    f.player().rigidbody->SetConstraints(kFreezeAll);
    e->TakeDamage(1);
    // Checked without a step in between: the buzz comes with the hit itself, at either distance,
    // and not with the delayed push.
    EXPECT_EQ(buzz, std::vector<int>{200});
    f.tw.StepSeconds(0.2);
    EXPECT_EQ(f.player().rigidbody->constraints(), kFreezeAll) << "not yet";
    // Now 0.3 s after the hit, past the push's Time of 0.25 s.
    f.tw.StepSeconds(0.1);
    Player& p = f.player();
    if (x < 3) {
      EXPECT_EQ(p.rigidbody->constraints(), kFreezeNone);
      Vec3 away = Normalized(p.transform().position() - e->transform().position());
      // A dot product above 0.9 keeps the velocity within about 26 degrees of straight away from
      // the enemy.
      EXPECT_GT(glm::dot(Normalized(p.rigidbody->velocity()), away), 0.9f)
          << "velocity reset, then pushed away";
    } else {
      EXPECT_EQ(p.rigidbody->constraints(), kFreezeAll) << "too far: nothing";
    }
  }
}

TEST(PushUpPlayer, TheKillingHitStillPushesButDeathStopsAnEarlierPush) {
  Fight f({}, {1.5f, 1, 0});
  Game::Enemy::PushUpPlayer* push;
  enemy_test::EnemySoldier* e;
  {
    Construction c;
    e = enemy_test::MakeSoldier({0, 0, 0}, 2);
    push = e->gameObject().AddComponent<Game::Enemy::PushUpPlayer>();
    push->Time = 0.25f;
  }
  f.tw.Step(30);
  f.player().rigidbody->SetConstraints(kFreezeAll);
  e->TakeDamage(1);
  e->Invincible = true;
  f.tw.StepSeconds(0.1);
  e->Invincible = false;
  e->TakeDamage(1);  // lethal: OnDie stops the first push before the second starts
  // The hits fall at 0 and 0.1 s, so their pushes are due at 0.25 and 0.35 s. At 0.3 s a surviving
  // first push would already show; at 0.4 s the second has come.
  f.tw.StepSeconds(0.2);
  EXPECT_EQ(f.player().rigidbody->constraints(), kFreezeAll) << "the first push was stopped";
  f.tw.StepSeconds(0.1);
  EXPECT_EQ(f.player().rigidbody->constraints(), kFreezeNone) << "the killing hit's push";
}
