/*
 * Times the enemy's attack cycle to the frame: start delay, charge, optional wind-up, shot,
 * optional recovery, then the start delay again. A test puts a soldier near the ninja in a Fight,
 * calls StartAttack and steps the world, while ShotLog notes the frame number whenever OnAttack is
 * raised. The delays are whole multiples of the 1/64 s frame, so shots are expected at exact
 * frames. Other tests disturb the cycle with a wall, a stop, a teleport, a burst or a thrown
 * weapon and check which part of it holds, waits or goes on.
 */
#include "src/enemies/enemy/attack_target.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/attack_icon.h"
#include "src/enemies/enemy/shooter.h"
#include "src/enemies/enemy/weapon.h"

#include "tests/enemies/fight_fixture.h"

using namespace engine;
using namespace fight;
using enemy_test::EnemySoldier;
using enemy_test::MakeSoldier;
using Game::Enemy::AttackTarget;

namespace {

// Frames (counted from StartAttack) in which the soldier shot.
struct ShotLog {
  std::vector<int> frames;
  int frame = 0;
  // The handler keeps a pointer to this log, so the log must stay where it is and be alive for as
  // long as the world is stepped.
  void Watch(AttackTarget& at) {
    at.OnAttack.Add([this](Game::Enemy::Enemy*, Transform*) { frames.push_back(frame); });
  }
};

void Frames(TestWorld& tw, ShotLog& log, int frames) {
  for (int i = 0; i < frames; ++i) {
    // Counted before the step, so a shot in the first step after StartAttack is logged as frame 1.
    ++log.frame;
    tw.Step();
  }
}

EnemySoldier* Soldier(Fight& f, Vec3 at, float windUp = 0, float recovery = 0) {
  EnemySoldier* e;
  {
    Construction c;
    e = MakeSoldier(at);
    e->attackTarget.BeforeAttackDelay = windUp;
    e->attackTarget.AfterAttackDelay = recovery;
  }
  // One step lets the new soldier settle before a test attaches to it. It is not counted in any
  // log.
  f.tw.Step();
  return e;
}

struct CycleCase {
  const char* name;
  float windUp, recovery;
  int firstShot, period;  // frames of 1/64 s
};

}  // namespace

// Start delay 0.25 s (16 frames) and charge 0.5 s (32 frames) throughout.
TEST(AttackCycle, ShotsComeAtTheStartDelayPlusChargePlusWindUpAndRepeatAfterTheRecovery) {
  // The first shot comes at 16 + 32 + wind-up, and the period adds the recovery to that, as the
  // start delay is served anew in every cycle. With both: 16 + 32 + 8 = 56, then 56 + 16 = 72.
  const CycleCase cases[] = {
      {"no wind-up, no recovery", 0, 0, 48, 48},
      // The shot is tested before the wind-up counts down: it leaves a step after zero.
      {"wind-up 8 frames", 0.125f, 0, 56, 56},
      {"recovery 16 frames", 0, 0.25f, 48, 64},
      {"both", 0.125f, 0.25f, 56, 72},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fight f;
    EnemySoldier* e = Soldier(f, {-6, 0, 0}, c.windUp, c.recovery);
    int warnings = 0;
    struct Warnings final : IPlayerSounds {
      int* count = nullptr;
      void PlayEnemyPreAttackSound() override { ++*count; }
    } sounds;
    // A local class cannot use the variables of the function around it, so the counter is handed
    // over as a pointer.
    sounds.count = &warnings;
    PlayerContext::Of().sounds.Bind(sounds);
    ShotLog log;
    log.Watch(e->attackTarget);
    e->attackTarget.StartAttack();
    // Ends exactly on the third shot, before a fourth cycle can reach half its charge and add a
    // warning.
    Frames(f.tw, log, c.firstShot + 2 * c.period);
    EXPECT_EQ(log.frames,
              (std::vector<int>{c.firstShot, c.firstShot + c.period, c.firstShot + 2 * c.period}));
    EXPECT_EQ(warnings, 3) << "the half-charge warning once per cycle";
  }
}

TEST(AttackCycle, NothingRunsBeforeTheFightStartsButTheWeaponFollowsTheNinja) {
  Fight f;
  EnemySoldier* e = Soldier(f, {-6, 0, 0});
  ShotLog log;
  log.Watch(e->attackTarget);
  // Long enough for four shots at a period of 48, had the attack been started.
  Frames(f.tw, log, 200);
  EXPECT_TRUE(log.frames.empty());
  EXPECT_EQ(e->attackTarget.CurrentStartAttackDelay, 0);
  Vec3 aim = e->weapon->baseWeapon->transform().forward();
  EXPECT_GT(aim.x, 0.95f) << "turned towards the ninja on its right";
  EXPECT_NEAR(aim.z, 0, 1e-5f) << "aimed in the play plane";
}

TEST(AttackCycle, AHiddenNinjaIsChargedForAndShotTheFirstStepItIsSeenAgain) {
  Fight f;
  EnemySoldier* e = Soldier(f, {-6, 0, 0});
  // Stands between the soldier and the ninja and blocks the view.
  SceneObject* wall = room::Box({-3, 2, 0}, {0.5f, 4, 4});
  ShotLog log;
  log.Watch(e->attackTarget);
  e->attackTarget.StartAttack();
  Frames(f.tw, log, 100);
  EXPECT_TRUE(log.frames.empty());
  EXPECT_GT(e->attackTarget.CurrentAttackDelay, e->attackTarget.speedAttack)
      << "the ring keeps filling";
  wall->SetActive(false);
  Frames(f.tw, log, 1);
  // The charge was complete long before, so the shot leaves in the very next step with no new
  // start delay or charge.
  EXPECT_EQ(log.frames, std::vector<int>{101});
}

TEST(AttackCycle, ANinjaInsideTheCancellationRadiusIsNeverShotUnlessTheEnemyShootsNearOnes) {
  for (bool near : {false, true}) {
    SCOPED_TRACE(near ? "AttackPlayerIfNear" : "plain");
    Fight f;
    EnemySoldier* e = Soldier(f, {-2, 0, 0}, 0, 0.25f);
    e->attackTarget.AttackPlayerIfNear = near;
    ShotLog log;
    log.Watch(e->attackTarget);
    e->attackTarget.StartAttack();
    int resets = 0;
    for (int i = 0; i < 200; ++i) {
      float before = e->attackTarget.CurrentAttackDelay;
      Frames(f.tw, log, 1);
      // The charge only grows within a cycle, so a drop marks the start of the next one. A period
      // of 16 + 32 + 16 = 64 frames fits three times into 200, and two are asked for.
      if (e->attackTarget.CurrentAttackDelay < before) ++resets;
    }
    EXPECT_EQ(log.frames.empty(), !near);
    EXPECT_GE(resets, 2) << "the cycle still runs out its recovery and starts again";
  }
}

TEST(AttackCycle, StopAndStartChargesAtOnceButTheLeftOverWindUpRunsOn) {
  Fight f;
  EnemySoldier* e = Soldier(f, {-6, 0, 0}, 0.125f);
  AttackTarget& at = e->attackTarget;
  ShotLog log;
  log.Watch(at);
  int stops = 0;
  at.OnStopAttack.Add([&] { ++stops; });
  at.StartAttack();
  Frames(f.tw, log, 51);  // the charge completed at 48: four frames of the wind-up spent
  // The wind-up already counts down in the frame that completes the charge: frames 48 to 51 take
  // four of its eight.
  ASSERT_FLOAT_EQ(at.CurrentBeforeAttackDelay, 4 * kFrame);
  at.StopAttack();
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(at.IsAttack);
  EXPECT_EQ(at.CurrentAttackDelay, 0);
  EXPECT_TRUE(at.IsReadyToAttack()) << "no start delay any more";
  Frames(f.tw, log, 20);
  EXPECT_EQ(at.CurrentAttackDelay, 0) << "stopped";
  log.frame = 0;
  at.StartAttack();
  Frames(f.tw, log, 40);
  // The restart skips the 16 frames of start delay. The charge takes 32, and the four frames of
  // wind-up left from before the stop follow, not a fresh eight.
  EXPECT_EQ(log.frames, std::vector<int>{32 + 4});
}

TEST(AttackCycle, TheAimIsHeldFromTheEndOfTheChargeToTheEndOfTheCycle) {
  Fight f;
  EnemySoldier* e = Soldier(f, {-6, 0, 0}, 0.125f, 0.125f);
  AttackTarget& at = e->attackTarget;
  ShotLog log;
  log.Watch(at);
  at.StartAttack();
  Frames(f.tw, log, 48);
  Quat held = e->weapon->baseWeapon->transform().rotation();
  // Moves the ninja during the wind-up, when the aim is already fixed; the shot still comes on
  // time at 56.
  f.player().PlayerTeleport({3, 6, 0});
  Frames(f.tw, log, 10);
  EXPECT_FALSE(at.NeedSetWeaponDir());
  EXPECT_EQ(log.frames, std::vector<int>{56});
  // A rotation and its negated quaternion are the same turn, hence the absolute value: close to 1
  // means the weapon has not moved.
  EXPECT_GT(std::fabs(glm::dot(e->weapon->baseWeapon->transform().rotation(), held)), 1 - 1e-6f);
  // Frame 66, past the end of the cycle at 56 + 8 = 64.
  Frames(f.tw, log, 8);
  EXPECT_TRUE(at.NeedSetWeaponDir()) << "a new cycle follows the ninja again";
}

TEST(AttackCycle, ABurstFreezesTheCycleUntilItsLastWaitIsOver) {
  Fight f;
  EnemySoldier* e;
  {
    Construction c;
    e = MakeSoldier({-6, 0, 0});
    SceneObject& gun = e->weapon->gameObject();
    // The single-shot component has to go, so that the burst is the shooter the attack finds; this
    // is checked below.
    Destroy(gun.GetComponent<SinglesShooter>());
    auto* burst = gun.AddComponent<BurstShooter>();
    burst->ShotsCount = 3;
    burst->DelayBetweenShots = 0.25f;
  }
  f.tw.Step();
  auto* burst = e->weapon->gameObject().GetComponent<BurstShooter>();
  ASSERT_EQ(e->attackTarget.Shooter(), burst);
  std::vector<int> fireFrames;
  ShotLog log;
  // OnFire is raised for each bullet and OnAttack once for the whole burst, so the two lists
  // differ.
  e->weapon->OnFire.Add([&](Ray) { fireFrames.push_back(log.frame); });
  log.Watch(e->attackTarget);
  e->attackTarget.StartAttack();
  Frames(f.tw, log, 48);
  ASSERT_EQ(log.frames, std::vector<int>{48});
  EXPECT_TRUE(burst->IsFiring());
  // Three shots 16 frames apart; firing until 0.75 s after the first.
  Frames(f.tw, log, 47);
  EXPECT_TRUE(burst->IsFiring());
  EXPECT_EQ(e->attackTarget.CurrentStartAttackDelay, 0) << "frozen while the burst runs";
  // The burst began at 48 and lasts three waits of 16 frames, to 96: still firing at 95, over by
  // 97.
  Frames(f.tw, log, 2);
  EXPECT_FALSE(burst->IsFiring());
  EXPECT_EQ(fireFrames, (std::vector<int>{48, 64, 80}));
}

namespace {

// A kind that throws by hand: it records the throws it was asked for.
struct Thrower : EnemySoldier, Game::Enemy::IThrowingEnemy {
  // The test raises this itself to play the end of the throwing motion.
  Signal<Transform*> ended;
  std::vector<Transform*> throws;
  Signal<Transform*>* ThrowEnded() override { return &ended; }
  void StartThrow(Transform* target) override { throws.push_back(target); }
};

}  // namespace

TEST(AttackCycle, AThrowingKindThrowsAtTheShotAndItsStarLeavesWhenTheThrowEnds) {
  Fight f;
  Thrower* e = MakeSoldier<Thrower>({-6, 0, 0});
  f.tw.Step();
  int fired = 0;
  e->weapon->OnFire.Add([&](Ray) { ++fired; });
  Quat rest = e->weapon->baseWeapon->transform().rotation();
  e->attackTarget.StartAttack();
  // 16 frames of start delay and 32 of charge, with no wind-up.
  for (int i = 0; i < 48; ++i) f.tw.Step();
  ASSERT_EQ(e->throws.size(), 1u) << "the shot starts the throw";
  EXPECT_EQ(e->throws[0], &f.player().transform());
  EXPECT_EQ(fired, 0) << "nothing leaves before the throw ends";
  EXPECT_GT(std::fabs(glm::dot(e->weapon->baseWeapon->transform().rotation(), rest)), 1 - 1e-6f)
      << "a thrower's weapon is not turned to aim";
  // The star leaves inside this call, with no further step of the world.
  e->ended(&f.player().transform());
  EXPECT_EQ(fired, 1);
}
