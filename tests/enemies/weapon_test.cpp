/*
 * Covers an enemy weapon from the trigger to the effect: shells made at the muzzle, rays along the
 * barrel, the damage and push of a hit, the timing of bursts, and the beam and sight lines drawn
 * with them. MakeGun builds a bare weapon without an enemy, so a test calls Fire itself and
 * follows the shot through OnFire, the receiver's Take or the line's points. Piston shots go
 * toward the target, while RaycastWeapon shots follow the barrel. Much of what Fire does shows at
 * once, but durations and physics need steps.
 */
#include "src/enemies/enemy/weapon.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/beam_effect.h"
#include "src/enemies/enemy/laser_sight.h"
#include "src/enemies/enemy/shell.h"
#include "src/enemies/enemy/shooter.h"
#include "src/player/take_damag.h"

#include "tests/enemies/fight_fixture.h"

using namespace engine;
using namespace fight;
using Game::Enemy::Weapon::Piston;
using Game::Enemy::Weapon::RaycastWeapon;

namespace {

// A gun standing on its own: the aiming part at `at`, the muzzle 0.5 ahead of it.
template <class Kind>
Kind* MakeGun(Vec3 at, Vec3 aim, float muzzleDepth = 0) {
  Construction c;
  SceneObject* o = CreateObject("Gun");
  o->transform().SetPosition(at);
  SceneObject* muzzle = CreateObject("FirePoint", o);
  // The muzzle lies ahead on the gun's own z axis, which SetDirection turns toward the aim. A gun
  // at x = -5 aimed along +x has its muzzle at x = -4.5.
  muzzle->transform().SetLocalPosition({0, 0, 0.5f});
  auto* gun = o->AddComponent<Kind>();
  gun->firePoint = muzzle;
  gun->baseWeapon = o;
  // Aiming comes before the depth shift below; turning the gun afterwards would swing the shifted
  // muzzle round with it.
  gun->SetDirection(aim);
  // The model may sit out of the play plane; shots never do.
  muzzle->transform().SetPosition(muzzle->transform().position() + Vec3(0, 0, muzzleDepth));
  return gun;
}

// Something on the "Player" layer that takes hits: a free body with a receiver.
struct Dummy {
  SceneObject* object;
  Rigidbody* body;
  int hits = 0;
};
Dummy MakeDummy(Vec3 at) {
  Construction c;
  Dummy d{CreateObject("Dummy"), nullptr};
  d.object->SetLayer(kLayerPlayer);
  d.object->transform().SetPosition(at);
  d.body = d.object->AddComponent<Rigidbody>();
  d.body->SetUseGravity(false);
  // Free along x and y, so a push shows up in the velocity, while the body can neither turn nor
  // leave the play plane.
  d.body->SetConstraints(kFreezePositionZ | kFreezeRotation);
  d.object->AddComponent<BoxCollider>()->SetSize({1, 2, 1});
  d.object->AddComponent<TakeDamag>();
  return d;
}

}  // namespace

TEST(EnemyWeapon, ShellsLeaveTheMuzzleAtDepthZeroAndStarsLieFlat) {
  struct Case {
    const char* shell;
    bool flat;
  } cases[] = {{"Bullet", false}, {"Shuriken", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shell);
    Fight f;
    RegisterShell(c.shell, 10);
    // The muzzle is set 0.7 out of the play plane, so the check for a depth of exactly 0 has
    // something to correct.
    auto* gun = MakeGun<Piston>({-5, 3, 0}, {1, 0, 0}, 0.7f);
    gun->shellTemplate = {c.shell};
    Shell* shell = ShellGenerator::CreateShell(gun->shellTemplate, *gun);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->gameObject().name(), std::string(c.shell) + "(Clone)");
    Vec3 at = shell->transform().position();
    EXPECT_NEAR(at.x, -4.5f, 1e-5f);
    EXPECT_NEAR(at.y, 3, 1e-5f);
    EXPECT_EQ(at.z, 0) << "in the play plane";
    Quat expected = c.flat ? Euler(0, -90, 0) : LookRotation({1, 0, 0});
    // A quaternion and its negative are the same rotation, so only the size of the dot product
    // counts.
    EXPECT_GT(std::fabs(glm::dot(shell->transform().rotation(), expected)), 1 - 1e-5f);
    EXPECT_TRUE(shell->IsChecked());
    EXPECT_FALSE(shell->shellData.Phys->useGravity());
  }
}

TEST(EnemyWeapon, AShotAimsAtTheTargetFromTheMuzzleAndTellsItsListeners) {
  Fight f;
  RegisterShell("Bullet", 10);
  auto* gun = MakeGun<Piston>({-5, 1, 0}, {1, 0, 0});
  gun->shellTemplate = {"Bullet"};
  std::vector<Ray> rays;
  gun->OnFire.Add([&](Ray r) { rays.push_back(r); });
  f.player().PlayerTeleport({-1, 4, 0});
  f.tw.Step();
  gun->Fire(&f.player().transform());
  ASSERT_EQ(rays.size(), 1u);
  // Worked out from where the ninja is after the step, as it may have moved since the teleport.
  // From the muzzle at (-4.5, 1) to about (-1, 4) the direction is roughly (0.76, 0.65), clearly
  // off the barrel's (1, 0).
  Vec3 want = Normalized(f.player().transform().position() - Vec3(-4.5f, 1, 0));
  EXPECT_NEAR(glm::dot(rays[0].direction, want), 1, 1e-5f) << "at the target, not along the barrel";
  std::vector<Shell*> shells = FindObjectsOfType<Shell>();
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_NEAR(glm::dot(Normalized(shells[0]->shellData.Phys->velocity()), want), 1, 1e-5f);
  // The direction is of unit length, so the speed is the 10 registered with the template.
  EXPECT_NEAR(Magnitude(shells[0]->shellData.Phys->velocity()), 10, 1e-4f);
}

TEST(EnemyWeapon, ARayHitsThroughWallsAlongTheBarrelAndShowsTheBeamThere) {
  Fight f;
  f.player().SetIsInvulnerable(true);   // only the ray's own effects are looked at
  room::Box({-2, 1, 0}, {0.5f, 4, 4});  // a wall between gun and ninja
  auto* gun = MakeGun<RaycastWeapon>({-6, 1, 0}, {1, 0, 0});
  gun->Distance = 10;
  int takes = 0;
  // Adds up the damage passed to the receiver, which is told of a hit even while the ninja is
  // invulnerable.
  f.player().takeDamag->Take.Add([&](int d) { takes += d; });
  LineRenderer* line;
  {
    Construction c;
    SceneObject* o = CreateObject("Beam");
    line = o->AddComponent<LineRenderer>();
    auto* beam = o->AddComponent<Game::Enemy::BeamEffect>();
    beam->raycastWeapon = gun;
    beam->lineRenderer = line;
    beam->beamDuration = 0.25f;
  }
  f.tw.Step();
  gun->Fire(&f.player().transform());
  EXPECT_EQ(takes, 1) << "walls do not stop the ray";
  ASSERT_EQ(line->positionCount(), 2);
  // The wall is 0.5 thick around x = -2, so its near face is at -2.25. The drawn beam ends there
  // although the damage went on to the ninja behind.
  EXPECT_NEAR(line->GetPosition(1).x, -2.25f, 1e-3f) << "the beam ends at the wall it is drawn to";
  f.tw.StepSeconds(0.3);
  EXPECT_EQ(line->positionCount(), 0);

  // The barrel held still while the ninja moved off its line: a miss, drawn as one.
  f.player().PlayerTeleport({0, 6, 0});
  f.tw.Step();
  gun->Fire(&f.player().transform());
  EXPECT_EQ(takes, 1);
  // The end point stays at the barrel's height of 1 instead of rising to the ninja at 6.
  EXPECT_NEAR(line->GetPosition(1).y, 1, 1e-3f);

  // Out of range.
  gun->Distance = 4;
  // The ninja is back on the barrel's line, so only the range can cause the miss: from the muzzle
  // at x = -5.5 a Distance of 4 ends at -1.5, short of x = 0.
  f.player().PlayerTeleport({0, 1, 0});
  f.tw.Step();
  gun->Fire(&f.player().transform());
  EXPECT_EQ(takes, 1);
}

TEST(ShotResolver, PushesWhatItHitsIntoTheSurfaceButNeverAnInvulnerableNinja) {
  Fight f;
  Dummy d = MakeDummy({0, 6, 0});
  // The listener is attached to this test's own Dummy; a reference captured inside MakeDummy could
  // outlive the local one there.
  d.object->GetComponent<TakeDamag>()->Take.Add([&](int) { ++d.hits; });
  f.tw.Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-4, 6, 0}, {1, 0, 0}, hit, 10, Layers::Bit(kLayerPlayer)));
  ShotResolver::Resolver(hit, 4);
  f.tw.Step();
  EXPECT_EQ(d.hits, 1);
  // The ray comes from the left, so into the surface means +x, and the push of 4 becomes a speed
  // of 4.
  EXPECT_NEAR(d.body->velocity().x, 4, 1e-3f) << "a velocity change of the push into the surface";

  Player& p = f.player();
  // Movement along x is left free, so a speed of 0 below means no push was given and not that the
  // body was held.
  p.rigidbody->SetConstraints(kFreezePositionZ | kFreezeRotation);
  p.SetIsInvulnerable(true);
  int takes = 0;
  p.takeDamag->Take.Add([&](int) { ++takes; });
  f.tw.Step();
  ASSERT_TRUE(Physics::Raycast({-4, 1, 0}, {1, 0, 0}, hit, 10, Layers::Bit(kLayerPlayer)));
  ShotResolver::Resolver(hit, 4);
  f.tw.Step();
  EXPECT_EQ(takes, 1) << "the ninja's receiver decides";
  EXPECT_NEAR(p.rigidbody->velocity().x, 0, 1e-4f);

  // A hit on something without a receiver does nothing.
  SceneObject* wall = room::Box({0, 9, 0}, {1, 1, 1});
  ASSERT_TRUE(Physics::Raycast({-4, 9, 0}, {1, 0, 0}, hit, 10, Layers::Bit(kLayerMap)));
  EXPECT_EQ(hit.collider->gameObject().name(), wall->name());
  // Nothing is asserted after this call; the check is that it returns normally for a collider
  // without a receiver.
  ShotResolver::Resolver(hit, 4);
}

TEST(FiringPatterns, ABurstOfThreeAtAFifthOfASecondFiresForSixTenths) {
  Fight f;
  BurstShooter* burst;
  Piston* gun = MakeGun<Piston>({-5, 1, 0}, {1, 0, 0});
  {
    Construction c;
    burst = gun->gameObject().AddComponent<BurstShooter>();
    burst->ShotsCount = 3;
    burst->DelayBetweenShots = 0.2f;
  }
  int shots = 0;
  // Shots are counted through OnFire, which is raised even though this gun was given no shell
  // template.
  gun->OnFire.Add([&](Ray) { ++shots; });
  f.tw.Step();
  burst->Fire(&f.player().transform());
  EXPECT_EQ(shots, 1);
  // Shots fall at 0, 0.2 and 0.4 s, and the delay after the last one runs until 0.6 s. At 0.55 s
  // all three are out but the burst still counts as firing; at 0.65 s it is over.
  f.tw.StepSeconds(0.55);
  EXPECT_EQ(shots, 3);
  EXPECT_TRUE(burst->IsFiring());
  f.tw.StepSeconds(0.1);
  EXPECT_FALSE(burst->IsFiring());
  EXPECT_EQ(shots, 3);

  burst->ShotsCount = 0;
  burst->Fire(&f.player().transform());
  EXPECT_FALSE(burst->IsFiring()) << "nothing to fire: done at its first step";
  EXPECT_EQ(shots, 3);

  // Put away mid-burst (its enemy knocked down), it does not stay firing.
  burst->ShotsCount = 3;
  burst->Fire(&f.player().transform());
  gun->gameObject().SetActive(false);
  EXPECT_FALSE(burst->IsFiring());
}

TEST(LaserSight, RunsToTheFirstThingOnTheBarrelAndBlinksOffAfterEachShot) {
  Fight f;
  room::Box({2, 1, 0}, {0.5f, 4, 4});
  // Moved off the barrel's line so that the wall is the first thing the sight meets.
  f.player().PlayerTeleport({0, 6, 0});
  auto* gun = MakeGun<RaycastWeapon>({-6, 1, 0}, {1, 0, 0});
  Game::Enemy::Laser* sight;
  LineRenderer* line;
  {
    Construction c;
    SceneObject* o = CreateObject("Sight");
    line = o->AddComponent<LineRenderer>();
    sight = o->AddComponent<Game::Enemy::Laser>();
    sight->weapon = gun;
    sight->lineRenderer = line;
    sight->distance = 30;
    sight->notShowAfterFireTime = 0.25f;
  }
  f.tw.Step(2);
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_NEAR(line->GetPosition(0).x, -5.5f, 1e-4f);
  // The near face of a wall 0.5 thick around x = 2, well within the sight's distance of 30.
  EXPECT_NEAR(line->GetPosition(1).x, 1.75f, 1e-3f) << "stopped by the wall";
  gun->Fire(&f.player().transform());
  // The sight goes dark within the Fire call itself. It is still off after 0.2 s and back after
  // 0.3 s, on either side of notShowAfterFireTime.
  EXPECT_FALSE(sight->Shown());
  EXPECT_EQ(line->positionCount(), 0);
  f.tw.StepSeconds(0.2);
  EXPECT_FALSE(sight->Shown());
  f.tw.StepSeconds(0.1);
  EXPECT_TRUE(sight->Shown());
  EXPECT_EQ(line->positionCount(), 2);
}

TEST(EnemyWeapon, ShellsFlyAmongTheirStagesObjectsAndLeaveWithIt) {
  Fight f;
  RegisterShell("Bullet", 10);
  Piston* gun;
  SceneObject* stage;
  {
    Construction c;
    stage = CreateObject("Location 9(Clone)");
    gun = MakeGun<Piston>({-5, 9, 0}, {1, 0, 0});
    // The gun is aimed and placed before it goes under the stage. The shell made later must get
    // the stage as its parent, not the gun.
    gun->gameObject().SetParent(stage);
    gun->shellTemplate = {"Bullet"};
  }
  f.tw.Step();
  Ref<Shell> shell = ShellGenerator::CreateShell(gun->shellTemplate, *gun);
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->gameObject().parent(), stage);
  EXPECT_NEAR(shell->transform().position().x, -4.5f, 1e-5f)
      << "placed in the world, then parented";
  // Only the stage is destroyed here, so the shell can disappear only by belonging to it.
  Destroy(stage);
  f.tw.Step();
  EXPECT_FALSE(shell);
}
