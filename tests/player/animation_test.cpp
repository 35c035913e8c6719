/*
 * Raises body events such as leap, flight, landing and run directly on the physics object and
 * reads which triggers and flags reach the Animator. The animation code filters these events by
 * the state it remembers, so the order of calls decides the result. Several tests run no frame
 * between calls; there a trigger stays set until the test resets it by hand, which is how a
 * repeated event is told from a new one. The last test covers the weapon's particle effect
 * instead.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/character_controllers.h"

#include "src/player/animation_controll.h"
#include "src/player/animation_material.h"
#include "src/player/ninja_physics.h"
#include "src/player/weapon_vfx.h"
#include "src/skins/skin.h"

#include "tests/player/stage_fixture.h"

using namespace engine;

namespace {

// Members are built in declaration order, so the world exists before the stage and outlives it.
// The two pointers are borrowed from the player and valid only as long as the fixture.
struct AnimFixture {
  TestWorld tw;
  StageFixture f;
  Animator* anim = nullptr;
  AnimationControll* ac = nullptr;
  explicit AnimFixture(Vec3 at = {0, 1.0f, 0}) : f(at) {
    anim = f.player->GetAnimator();
    ac = &f.player->Animation();
  }
};

}  // namespace

TEST(Animation, ALeapFromTheGroundIsNotFollowedByTheFlyTrigger) {
  AnimFixture a;
  ASSERT_NE(a.anim, nullptr);
  a.f.player->PlayerPhysics().SetVelocityFly({0, 5, 0});
  EXPECT_TRUE(a.anim->IsTriggerSet("JumpT"));
  // The flight event is swallowed while the remembered state is still the leap's start; otherwise
  // it would cut the jump animation short. The somersault below moves that state on, and the same
  // event then gets through.
  a.f.player->PlayerPhysics().SetFly();
  EXPECT_FALSE(a.anim->IsTriggerSet("Fly")) << "in-flight right after a leap start";
  EXPECT_EQ(a.ac->OldAnimationState(), kLeapStarted);
  a.f.player->PlayerPhysics().SetSalto();
  EXPECT_TRUE(a.anim->IsTriggerSet("SaltoFly"));
  a.f.player->PlayerPhysics().SetFly();
  EXPECT_TRUE(a.anim->IsTriggerSet("Fly")) << "airborne now";
}

TEST(Animation, FloorAndWallLandingsAndTheSecondLandingIsFiltered) {
  struct Case {
    const char* what;
    Vec3 at;
    bool wall;
  };
  // The place decides the kind of landing: just above the floor, or at height 4 close to the left
  // wall with no floor near.
  for (Case c : {Case{"floor", {0, 1.01f, 0}, false}, Case{"wall", {-7.49f, 4, 0}, true}}) {
    AnimFixture a(c.at);
    // A leap has to come first, because a landing that follows another landing is ignored.
    a.f.player->PlayerPhysics().SetStartJump();
    a.anim->ResetTrigger("JumpT");
    a.f.player->PlayerPhysics().SetLanding();
    EXPECT_EQ(a.anim->IsTriggerSet("LandingWall"), c.wall) << c.what;
    EXPECT_EQ(a.anim->GetBool("Landing"), !c.wall) << c.what;
    // Both outputs are cleared by hand, so anything set after this can only come from the second
    // landing.
    a.anim->ResetTrigger("LandingWall");
    a.anim->SetBool("Landing", false);
    a.f.player->PlayerPhysics().SetLanding();
    EXPECT_FALSE(a.anim->IsTriggerSet("LandingWall")) << "landed already: " << c.what;
    EXPECT_FALSE(a.anim->GetBool("Landing")) << "landed already: " << c.what;
  }
}

TEST(Animation, RepeatedRunsAndSlidesTriggerOnceAndEveryOtherStateClearsLanding) {
  AnimFixture a;
  auto& body = a.f.player->PlayerPhysics();
  body.SetStartJump();
  body.SetMove();
  EXPECT_TRUE(a.anim->IsTriggerSet("Run"));
  a.anim->ResetTrigger("Run");
  body.SetMove();
  EXPECT_FALSE(a.anim->IsTriggerSet("Run")) << "already running";
  body.SetSlide();
  a.anim->ResetTrigger("Slide");
  body.SetSlide();
  EXPECT_FALSE(a.anim->IsTriggerSet("Slide"));
  // Set by hand to stand for a landing still in progress, which the change to standing must clear.
  a.anim->SetBool("Landing", true);
  body.SetStay();
  EXPECT_TRUE(a.anim->IsTriggerSet("Stay"));
  EXPECT_FALSE(a.anim->GetBool("Landing"));
}

TEST(Animation, FacingTurnsTheModelAHitTriggersTheAttack) {
  AnimFixture a;
  SceneObject* model = a.f.player->animationMaterial->PlayerSkin.Get();
  a.f.player->PlayerPhysics().SetRotate(1);
  EXPECT_NEAR(glm::dot(model->transform().forward(), Vec3(-1, 0, 0)), 1, 1e-5)
      << "positive faces -x";
  // Only the sign matters: -0.5 turns the model fully to +x, not halfway.
  a.f.player->PlayerPhysics().SetRotate(-0.5f);
  EXPECT_NEAR(glm::dot(model->transform().forward(), Vec3(1, 0, 0)), 1, 1e-5);
  // The attack event is raised directly, so no enemy has to be in reach.
  a.f.player->AttackEnemys().PlayerAttack();
  EXPECT_TRUE(a.anim->IsTriggerSet("Attack"));
}

TEST(Animation, DeathStopsTheStateMachineRespawnRestartsItGrounded) {
  AnimFixture a;
  a.f.player->Dead(1);
  EXPECT_FALSE(a.anim->enabled());
  a.f.player->Respawn();
  EXPECT_TRUE(a.anim->enabled());
  EXPECT_TRUE(a.anim->GetBool("IsGrounded"));
  EXPECT_EQ(a.f.player->gameObject().layer(), kLayerPlayer);
}

TEST(Animation, EnemyNinjaLandsByTriggerAndTurnsItsWholeObject) {
  TestWorld tw;
  room::Walls(8, 12);
  auto ch = room::MakeCharacter({0, 1.01f, 0}, kLayerEnemy);
  Animator* anim = nullptr;
  {
    Construction c;
    anim = ch.object->AddComponent<Animator>();
    anim->SetController(Controllers::EnemyNinja());
  }
  NinjaPhysics body;
  room::Wire(body, ch);
  NinjaAnimationControll nac;
  // This is the only link between the controller, the body and the animator, so it must come
  // before the first event.
  nac.SetParams(&body, anim, ch.object->GetComponent<Rigidbody>());
  body.SetStartJump();
  body.SetLanding();
  EXPECT_TRUE(anim->IsTriggerSet("Landing"));
  body.CorrectRotate(-1);
  // The sign means the same as for the player, but here the character's root turns, not a model
  // below it.
  EXPECT_NEAR(glm::dot(ch.object->transform().forward(), Vec3(1, 0, 0)), 1, 1e-5);
}

TEST(WeaponVFX, ASwapOnAHiddenPlayerDoesNothingAndAVisibleOneReplacesTheEffect) {
  TestWorld tw;
  StageFixture f;
  tw.Step();
  WeaponVFX* vfx = f.player->weaponVfx.Get();
  Templates::Register("TestSlashFX",
                      [](SceneObject& root) { root.AddComponent<ParticleSystem>(); });
  Skins::WeaponSkin skin;
  skin.VFXTemplate.name = "TestSlashFX";
  ParticleSystem* before = vfx->trailPS.Get();

  f.player->gameObject().SetActive(false);
  vfx->SetWeapon(&skin);
  // The player is made active again before the frames run. An unchanged effect therefore means the
  // request was dropped, not merely put off.
  f.player->gameObject().SetActive(true);
  tw.Step(5);
  EXPECT_EQ(vfx->trailPS.Get(), before);

  vfx->SetWeapon(&skin);
  // The replacement is given a few frames, so that the old effect is gone before the children are
  // counted.
  tw.Step(5);
  ASSERT_NE(vfx->trailPS.Get(), nullptr);
  EXPECT_NE(vfx->trailPS.Get(), before);
  EXPECT_EQ(vfx->weaponVFXParent->children().size(), 1u) << "the old effect is gone";
}
