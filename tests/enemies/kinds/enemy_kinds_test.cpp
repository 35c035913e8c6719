#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/testing/test_world.h"

#include "src/content/enemy_template.h"
#include "src/enemies/enemy/weapon_templates.h"
#include "src/enemies/kinds/enemy_ninja.h"
#include "src/enemies/kinds/enemy_robot.h"
#include "src/enemies/kinds/enemy_soldier_fly.h"
#include "src/enemies/kinds/enemy_tank.h"
#include "src/enemies/kinds/shuriken_ik.h"

#include "tests/enemies/enemy_fixture.h"
#include "tests/player/stage_fixture.h"

using namespace engine;
using namespace Game::Enemy;

namespace {

// The test room of the player's tests (floor at y = 0, walls at x = +-8, ceiling at 12)
// with the enemy registry tracking the ninja and the shipped enemy templates.
struct KindsRoom {
  TestWorld tw;
  StageFixture stage{{-7, 1, 0}};
  EnemyControll* registry = nullptr;
  SceneObject* points = nullptr;

  KindsRoom() {
    registry = enemy_test::MakeRegistry();
    registry->target = stage.player;
    Game::Enemy::Weapon::RegisterShippedWeaponTemplates();
    content::RegisterEnemyTemplates();
    points = CreateObject("Points");
  }

  template <class Kind>
  Kind* Place(const std::string& name, Vec2 at, const std::vector<Vec2>& path = {}) {
    SceneObject* o = content::PlaceEnemy(name, *CreateObject("Stage"), at, path, *points);
    return o ? o->GetComponent<Kind>() : nullptr;
  }
  // The marker nearest to `p`.
  int NearestPoint(const Vec3& p) const {
    int best = -1;
    float bestDist = 1e9f;
    for (int i = 0; i < points->transform().childCount(); ++i) {
      float d = Distance(points->transform().GetChild(i)->position(), p);
      if (d < bestDist) bestDist = d, best = i;
    }
    return best;
  }
};

TEST(EnemyNinja, PatrolsToTheNextPointsInTurnAfterItsDelay) {
  KindsRoom room;
  // Standing at point 0; the points are where its feet land.
  auto* ninja = room.Place<EnemyNinja>("Ninja", {-3, 0}, {{-3, 0}, {0, 0}, {3, 0}});
  ASSERT_NE(ninja, nullptr);
  room.tw.Step(2);
  const float delay = ninja->delayBetweenJumps;
  room.tw.StepSeconds(delay * 0.9f);
  EXPECT_FALSE(ninja->isFly) << "the first leap waits for the delay";
  std::vector<int> landed;
  bool wasFlying = false;
  for (int frame = 0; frame < 60 * 14 && landed.size() < 4; ++frame) {
    room.tw.Step();
    if (wasFlying && !ninja->isFly)
      landed.push_back(room.NearestPoint(ninja->transform().position() + Vec3(0, 0.5f, 0)));
    wasFlying = ninja->isFly;
  }
  EXPECT_EQ(landed, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_NEAR(ninja->transform().position().x, 0, 0.3f) << "it lands on the point";
  EXPECT_NEAR(ninja->transform().position().y, 0.1f, 0.05f) << "on the floor";
  EXPECT_TRUE(ninja->GetWeapon()->gameObject().activeSelf())
      << "the star is back in its hand on the ground";
}

TEST(EnemyNinja, HeldStillWhileThePlayerLeapsAtIt) {
  KindsRoom room;
  auto* ninja = room.Place<EnemyNinja>("Ninja", {-3, 0}, {{-3, 0}, {3, 0}});
  room.tw.Step(2);
  ninja->StopMove();
  room.tw.StepSeconds(ninja->delayBetweenJumps * 3);
  EXPECT_FALSE(ninja->isFly);
  EXPECT_NEAR(ninja->transform().position().x, -3, 0.05f);
  ninja->StartMove();
  room.tw.StepSeconds(0.3f);
  EXPECT_TRUE(ninja->isFly) << "the leap it waited for starts at once";
}

// Killed on its patrol: out of the registry at once, its star dropped loose, its IK off,
// one death told, and the body gone after the removal delay (the patrol itself is left to
// run out with the body).
TEST(EnemyNinja, DeathDropsTheStarTurnsOffItsIKAndRemovesTheBody) {
  KindsRoom room;
  auto* ninja = room.Place<EnemyNinja>("Ninja", {-3, 0}, {{-3, 0}, {3, 0}});
  ASSERT_TRUE(ninja && ninja->weapon && ninja->weaponForRagdoll);
  room.tw.Step(2);
  int deaths = 0;
  ninja->OnDie.Add([&] { ++deaths; });
  Ref<SceneObject> body = &ninja->gameObject();
  ninja->TakeDamage(ninja->Health);
  EXPECT_TRUE(ninja->IsDead);
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(std::find(room.registry->GetArray().begin(), room.registry->GetArray().end(),
                        ninja) == room.registry->GetArray().end())
      << "out of the registry";
  EXPECT_FALSE(ninja->weapon->gameObject().activeSelf()) << "the held star is put away";
  EXPECT_TRUE(ninja->weaponForRagdoll->activeSelf()) << "and the loose one shown";
  if (ninja->headIK) {
    EXPECT_FALSE(ninja->headIK->enabled());
  }
  room.tw.StepSeconds(Enemy::kRemoveDelay - 0.5f);
  ASSERT_TRUE(body) << "the body stays for the removal delay";
  EXPECT_FALSE(ninja->weapon->gameObject().activeSelf()) << "the star is never taken up again";
  if (ninja->headIK) {
    EXPECT_FALSE(ninja->headIK->enabled());
  }
  EXPECT_EQ(deaths, 1);
  room.tw.StepSeconds(1.0);
  EXPECT_FALSE(body) << "removed";
}

TEST(EnemyNinja, FallsAtAQuarterOfGravityAndKnowsTheGround) {
  KindsRoom room;
  auto* ninja = room.Place<EnemyNinja>("Ninja", {0, 0});
  room.tw.Step(2);
  EXPECT_TRUE(ninja->IsGrounded());
  ninja->transform().SetPosition({0, 8, 0});
  ninja->rigidbody->SetConstraints(kFreezeRotation);
  room.tw.Step();
  EXPECT_FALSE(ninja->IsGrounded());
  const float v0 = ninja->rigidbody->velocity().y;
  room.tw.StepSeconds(1.0);
  EXPECT_NEAR(ninja->rigidbody->velocity().y - v0, Physics::gravity().y / 4, 0.15f);
}

TEST(EnemyNinja, SticksToFloorsAndWallsButNotToCeilings) {
  const struct {
    Vec3 normal;
    bool sticks;
  } cases[] = {{{0, 1, 0}, true},
               {{1, 0, 0}, true},
               {Normalized(Vec3(1, -0.05f, 0)), true},
               {{0, -1, 0}, false},
               {Normalized(Vec3(1, -1, 0)), false}};
  KindsRoom room;
  auto* ninja = room.Place<EnemyNinja>("Ninja", {0, 0});
  room.tw.Step(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.normal.x << "," << c.normal.y);
    ninja->ninjaPhysics->OffStop();
    Collision hit;
    hit.layer = kLayerMap;
    hit.contacts.push_back(ContactPoint{.normal = c.normal});
    ninja->ninjaPhysics->Connect(hit);
    EXPECT_EQ(ninja->ninjaPhysics->IsStop(), c.sticks);
  }
  ninja->ninjaPhysics->OffStop();
  ninja->ninjaPhysics->StartMove();
  Collision floor;
  floor.layer = kLayerMap;
  floor.contacts.push_back(ContactPoint{.normal = {0, 1, 0}});
  ninja->ninjaPhysics->Connect(floor);
  EXPECT_FALSE(ninja->ninjaPhysics->IsStop()) << "a running ninja does not stop on contact";
}

TEST(ShurikenIK, TheStarLeavesAfterTheTenthOfASecondThrow) {
  KindsRoom room;
  auto* ninja = room.Place<EnemyNinja>("Ninja", {2, 0});
  room.tw.Step(2);
  Anim::ShurikenIK* hand = ninja->ShurikenIk.Get();
  ASSERT_NE(hand, nullptr);
  std::vector<Vec3> thrownAt;
  hand->OnAttackAnimEnd.Add([&](Transform* t) { thrownAt.push_back(t->position()); });
  const Vec3 start = hand->rightHandAttackPos1->transform().position();
  Transform& target = room.stage.player->transform();
  hand->Attack(&target);
  EXPECT_EQ(hand->animState, Anim::ShurikenIK::AnimState::Attack);
  room.tw.StepSeconds(0.05);
  EXPECT_TRUE(thrownAt.empty()) << "still swinging";
  target.SetPosition(target.position() + Vec3(0, 2, 0));  // the player moves during the throw
  room.tw.StepSeconds(0.07);
  ASSERT_EQ(thrownAt.size(), 1u);
  EXPECT_NEAR(Distance(thrownAt[0], target.position()), 0, 0.05f)
      << "aimed where the player is now";
  EXPECT_EQ(hand->animState, Anim::ShurikenIK::AnimState::Idle);
  Vec3 reach = hand->handPos - start;
  EXPECT_NEAR(glm::length(reach), Anim::ShurikenIK::kThrowReach, 0.3f);
  EXPECT_LT(reach.x, 0) << "the hand swung towards the player on the left";
  room.tw.StepSeconds(0.5);
  EXPECT_NEAR(Distance(hand->handPos, hand->rightHandAttackPos1->transform().position()), 0, 1e-3f)
      << "the resting hand is back in its place";
}

TEST(EnemyNinja, ThrowsOnlyFromTheGroundAndTheStarLeavesAtTheThrowsEnd) {
  KindsRoom room;
  auto* ninja = room.Place<EnemyNinja>("Ninja", {2, 0});
  room.tw.Step(2);
  ninja->StopMove();  // no patrol in this test
  int attacks = 0, stars = 0;
  ninja->attackTarget.OnAttack.Add([&](Enemy*, Transform*) { ++attacks; });
  ninja->ShurikenIk->OnAttackAnimEnd.Add([&](Transform*) { ++stars; });
  ninja->isFly = true;
  ninja->attackTarget.StartAttack();
  room.tw.StepSeconds(ninja->attackTarget.StartAttackDelay + ninja->attackTarget.speedAttack + 1);
  EXPECT_EQ(attacks, 0) << "no attack in the air";
  ninja->isFly = false;
  for (int frame = 0; frame < 60 * 10 && attacks == 0; ++frame) room.tw.Step();
  ASSERT_EQ(attacks, 1);
  EXPECT_EQ(stars, 0) << "the star waits for the throw";
  room.tw.StepSeconds(0.15);
  EXPECT_EQ(stars, 1);
}

TEST(EnemySoldierFly, GlidesToTheLastPointAndBackAndStopsWhenHeld) {
  KindsRoom room;
  auto* fly = room.Place<EnemySoldierFly>("FlyingSoldier", {0, 5}, {{-4, 6}, {0, 6}, {4, 6}});
  ASSERT_NE(fly, nullptr);
  EXPECT_NEAR(Distance(fly->transform().position(), {-4, 6, 0}), 0, 1e-4f)
      << "it starts on the first point";
  std::vector<int> turns;  // the index each time the direction changes
  bool ret = fly->moveTrajectory.ret;
  float minX = 0, maxX = 0;
  for (int frame = 0; frame < 60 * 20 && turns.size() < 3; ++frame) {
    room.tw.Step();
    minX = std::min(minX, fly->transform().position().x);
    maxX = std::max(maxX, fly->transform().position().x);
    if (fly->moveTrajectory.ret != ret) turns.push_back(fly->moveTrajectory.index);
    ret = fly->moveTrajectory.ret;
  }
  EXPECT_EQ(turns, (std::vector<int>{2, 0, 2})) << "turns at the last point, then at the first";
  EXPECT_GT(maxX, 3.3f);
  EXPECT_LT(minX, -3.3f);
  fly->StopMove();
  const Vec3 held = fly->transform().position();
  room.tw.StepSeconds(1.0);
  EXPECT_EQ(fly->transform().position(), held);
  fly->StartMove();
  room.tw.StepSeconds(0.2);
  EXPECT_NE(fly->transform().position(), held);
}

TEST(EnemySoldierFly, APathOfOnePointKeepsItThere) {
  KindsRoom room;
  auto* fly = room.Place<EnemySoldierFly>("FlyingSoldier", {0, 5}, {{2, 6}});
  room.tw.StepSeconds(2.0);
  EXPECT_EQ(fly->moveTrajectory.index, 0);
  EXPECT_NEAR(Distance(fly->transform().position(), {2, 6, 0}), 0, 1e-4f);
}

TEST(EnemyTank, FirstHitKnocksOffTheHelmetAndItGetsUpForTheSecond) {
  KindsRoom room;
  auto* tank = room.Place<EnemyTank>("Tank", {3, 0});
  ASSERT_NE(tank, nullptr);
  ASSERT_EQ(tank->Health, 2);
  room.tw.Step(2);
  Ref<SceneObject> hat = tank->hat;
  ASSERT_TRUE(hat);
  tank->attackTarget.StartAttack();
  tank->TakeDamage(1);
  EXPECT_FALSE(tank->attackTarget.IsAttack) << "a knocked-down tank stops attacking";
  EXPECT_FALSE(tank->hat) << "the tank forgets its helmet";
  EXPECT_EQ(hat->parent(), nullptr);
  EXPECT_EQ(hat->layer(), kLayerEnemyDeadParts);
  EXPECT_TRUE(tank->lay && tank->Invincible);
  room.tw.Step(3);
  EXPECT_GT(hat->GetComponent<Rigidbody>()->velocity().y, 1) << "the helmet flies up";
  tank->TakeDamage(1);
  EXPECT_EQ(tank->Health, 1) << "hits while it lies are ignored";
  room.tw.StepSeconds(tank->layDuration + 2.5);
  EXPECT_FALSE(hat) << "the helmet is gone 3 seconds later";
  EXPECT_FALSE(tank->lay) << "the get-up animation has ended";
  EXPECT_FALSE(tank->Invincible);
  EXPECT_EQ(tank->gameObject().layer(), kLayerEnemy);
  EXPECT_FALSE(tank->attackTarget.IsAttack) << "standing again, it waits for the level to start it";
  EXPECT_EQ(room.registry->EnemiesCount(), 1);
  tank->TakeDamage(1);
  EXPECT_TRUE(tank->IsDead);
  EXPECT_EQ(room.registry->EnemiesCount(), 0);
  // Past its lying time but before its removal 3 seconds after death.
  ASSERT_LT(tank->layDuration + 0.2f, Enemy::kRemoveDelay);
  room.tw.StepSeconds(tank->layDuration + 0.2f);
  EXPECT_TRUE(tank->lay) << "the dead do not get up";
}

TEST(EnemyTank, HelmetsDarkenWithTheBodyOnlyWhileWorn) {
  KindsRoom room;
  auto* robot = room.Place<EnemyRobot>("Robot", {3, 0});
  auto* tank = room.Place<EnemyTank>("Tank", {-3, 0});
  room.tw.Step(2);
  SceneObject* robotHat = robot->hat.Get();
  robot->TakeDamage(1);
  EXPECT_EQ(robotHat->GetComponent<Renderer>()->material(), robot->deadMaterial.get());
  // A lethal first hit: darkened first, then knocked off.
  tank->Health = 1;
  Ref<SceneObject> tankHat = tank->hat;
  tank->TakeDamage(1);
  ASSERT_TRUE(tankHat);
  EXPECT_EQ(tankHat->GetComponent<Renderer>()->material(), tank->deadMaterial.get());
  EXPECT_EQ(tankHat->parent(), nullptr);
}

}  // namespace
