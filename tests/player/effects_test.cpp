/*
 * Covers the effects and looks attached to the player: the dust of a leap, the aiming hint, the
 * ragdoll, weapon and hero skins, and the following camera. Templates are registered by name
 * first, since skins and colour schemes refer to them only by that name. Replaced objects are
 * checked after a Step, which gives their removal time to take effect. The hint tests run on short
 * frames of 0.01 s, so that their delays can be measured closely.
 */
#include <gtest/gtest.h>

#include "engine/anim/rig.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/scene/templates.h"

#include "src/player/animation_material.h"
#include "src/player/drag_to_aim.h"
#include "src/player/jump_explosion.h"
#include "src/player/ragdoll.h"
#include "src/skins/skin.h"

#include "tests/player/stage_fixture.h"

using namespace engine;

TEST(DustPoof, TheLevelsColourSchemePicksThePoofThatEveryLeapPuffs) {
  TestWorld tw;
  Templates::Register("DustNight", [](SceneObject& root) { root.AddComponent<ParticleSystem>(); });
  Templates::Register("DustDay", [](SceneObject& root) { root.AddComponent<ParticleSystem>(); });
  StageFixture f;
  Player& p = *f.player;
  // Maps a colour scheme's name to the template of its poof. The level's current scheme is looked
  // up when InstantiateDustPoof runs, so changing the scheme later has no effect until the next
  // call.
  p.colorSchemesDustPoof = {{"Day", {"DustDay"}}, {"Night", {"DustNight"}}};
  f.level->StageColorScheme = "Night";
  p.InstantiateDustPoof();
  SceneObject* poof = p.CurrentDustPoof();
  ASSERT_NE(poof, nullptr);
  // The instance carries the template's name with "(Clone)" added, which shows which template was
  // picked.
  EXPECT_EQ(poof->name(), "DustNight(Clone)");
  EXPECT_EQ(poof->parent(), p.dustPoofParent.Get());
  EXPECT_EQ(poof->transform().localScale(), Vec3(0.75f));
  EXPECT_EQ(poof->transform().localPosition(), Vec3(0));
  // The leap plays whatever system JumpEffect points to, so it has to follow each new poof.
  EXPECT_EQ(p.jumpExplosion->JumpEffect.Get(), poof->GetComponent<ParticleSystem>());

  // A Ref turns false once its object is destroyed, which a raw pointer could not show.
  Ref<SceneObject> first(poof);
  f.level->StageColorScheme = "Day";
  p.InstantiateDustPoof();
  tw.Step();
  EXPECT_FALSE(first) << "the old poof is gone";
  EXPECT_EQ(p.CurrentDustPoof()->name(), "DustDay(Clone)");
}

TEST(DragToAim, HidesAfterADelayOfRealTime) {
  TestWorld tw({.frameTime = 0.01f});
  Construction c;
  auto* hint = CreateObject("DragToAim")->AddComponent<DragToAim>();
  SceneObject* widget = CreateObject("hint");
  hint->uiObject = widget;
  hint->Show();
  EXPECT_TRUE(widget->activeSelf());
  // At this scale, three seconds of game time would take about 28.6 real seconds (3 / 0.105).
  // Being hidden between 2.9 and 3.1 seconds therefore proves that the delay ignores the slowdown.
  Time::SetTimeScale(0.105f);
  hint->Hide(3);
  tw.StepSeconds(2.9);
  EXPECT_TRUE(widget->activeSelf());
  tw.StepSeconds(0.2);
  EXPECT_FALSE(widget->activeSelf());
}

TEST(Ragdoll, AnimatedUntilDeathThenTakesTheBodysMotionOnTheDeadPartsLayer) {
  TestWorld tw;
  StageFixture f;
  // Sets the depth of the room that the bones are held to at the end of the test.
  f.stage->widthStage = 2;
  // Two bones under the ninja.
  Ragdoll* rd = nullptr;
  std::vector<Rigidbody*> bones;
  {
    Construction c;
    SceneObject* rdObj = CreateObject("Ragdoll", &f.player->gameObject());
    rd = rdObj->AddComponent<Ragdoll>();
    for (int i = 0; i < 2; ++i) {
      SceneObject* b = CreateObject("bone", rdObj);
      b->transform().SetLocalPosition({0, 0.5f * i, 0});
      bones.push_back(b->AddComponent<Rigidbody>());
      b->AddComponent<SphereCollider>()->SetRadius(0.2f);
      // The ragdoll works on these two lists, so each bone has to be entered in both.
      rd->rigidbodies.push_back(bones.back());
      rd->objects.push_back(b);
    }
  }
  // Until death the bones are kinematic, so physics does not pull them away from the animation.
  for (Rigidbody* b : bones) EXPECT_TRUE(b->isKinematic());
  rd->SetMask(kLayerPlayerRagdoll);
  EXPECT_EQ(bones[1]->gameObject().layer(), kLayerPlayerRagdoll);

  f.player->rigidbody->SetVelocity({3, 4, 0});
  // Switches the bones to free motion and hands each of them the body's velocity, so the fall
  // continues the leap.
  rd->SetForceRigidbody(*f.player->rigidbody);
  for (Rigidbody* b : bones) {
    EXPECT_FALSE(b->isKinematic());
    EXPECT_EQ(b->velocity(), Vec3(3, 4, 0));
  }
  // The inherited motion is removed first, so the push along z starts from rest and is not mixed
  // with the earlier throw.
  rd->ZeroVelocity();
  EXPECT_EQ(bones[0]->velocity(), Vec3(0));
  rd->AddForce({0, 0, 3});  // 3 units a second: at most 0.06 a physics step
  tw.Step(60);
  // The order of the two limits is not assumed; min and max below sort them. The tolerance of 0.07
  // is one physics step of travel, 0.06, plus a small margin.
  const Vec2 depth = f.stage->GetWidth();
  for (Rigidbody* b : bones) {
    // Clamped at every step; the step itself may carry a bone one step's travel beyond.
    EXPECT_GE(b->position().z, std::min(depth.x, depth.y) - 0.07f);
    EXPECT_LE(b->position().z, std::max(depth.x, depth.y) + 0.07f)
        << "kept inside the room's depth";
  }
}

TEST(Skins, AWeaponSkinReplacesTheBladeInTheSwordSlot) {
  TestWorld tw;
  Templates::Register("KatanaRed", [](SceneObject& root) { root.AddComponent<MeshRenderer>(); });
  StageFixture f;
  Player& p = *f.player;
  SceneObject* slot = p.SwordSlot.Get();
  SceneObject* oldBlade = slot->children().front().get();
  Skins::WeaponSkin skin;
  skin.SkinTemplate.name = "KatanaRed";
  p.ApplyWeaponSkin(&skin);
  tw.Step();
  // Exactly one child: the new blade must replace the old one, not be added beside it.
  ASSERT_EQ(slot->children().size(), 1u);
  EXPECT_NE(slot->children().front().get(), oldBlade);
  EXPECT_EQ(slot->children().front()->name(), "KatanaRed(Clone)");
}

TEST(Player, TheCameraFollowsExceptOnTheFirstStage) {
  TestWorld tw;
  StageFixture f({0, 5, 0});
  f.camera->transform().SetPosition({0, 0, -14});
  // Stage 0 leaves the camera where it was placed, while any follow would have moved it towards
  // the ninja at height 5.
  f.level->CurrStageNumber = 0;
  tw.Step();
  EXPECT_EQ(f.camera->transform().position(), Vec3(0, 0, -14))
      << "the first stage belongs to the boss sequence";
  f.level->CurrStageNumber = 2;
  tw.Step();
  EXPECT_NEAR(f.camera->transform().position().x, f.player->transform().position().x, 1e-4);
}

TEST(Skins, AHeroSkinDressesTheRigInItsColoursAndKeepsTheBlade) {
  TestWorld tw;
  StageFixture f;
  Player& p = *f.player;
  Skins::CharacterSkin skin;
  skin.Name = "Crimson";
  // Only the suit colour is set; the loop below looks for it on the model's renderers to show that
  // the skin reached the parts and not only the rig's look.
  skin.look.suit = Color::FromHex(0x802020);
  p.ApplySkin(&skin);
  tw.Step();
  SceneObject* model = p.animationMaterial->PlayerSkin.Get();
  EXPECT_EQ(model->GetComponent<Rig>()->look()->name, "Crimson");
  bool crimson = false;
  for (MeshRenderer* r : model->GetComponentsInChildren<MeshRenderer>(true))
    crimson |= r->sharedMaterial() && r->sharedMaterial()->color() == Color::FromHex(0x802020);
  EXPECT_TRUE(crimson);
  // A hero skin rebuilds the model, yet the sword slot must still hold the default blade.
  EXPECT_EQ(p.SwordSlot->children().front()->name(), "Blade");
  p.BlinkEffect(0.3f, 0.6f);
  tw.Step(10);
  // Read in the middle of the blink through the player's renderer, which must belong to the new
  // model for the fade to be seen.
  EXPECT_LT(p.meshRenderer->material()->GetFloat("_Fade"), 1.0f) << "the new parts blink";
}

TEST(DragToAim, AHoldKeepsTheHintUpPastTheGamesHideAndItsReleaseHidesIt) {
  TestWorld tw({.frameTime = 0.01f});
  Construction c;
  auto* hint = CreateObject("DragToAim")->AddComponent<DragToAim>();
  SceneObject* widget = CreateObject("hint");
  hint->uiObject = widget;
  hint->Show();
  hint->Hold(true);
  // The game's request and the hold are tracked separately. After three seconds the game no longer
  // shows the hint, but the hold alone keeps the widget active.
  hint->Hide(3);
  tw.StepSeconds(3.1);
  EXPECT_TRUE(widget->activeSelf()) << "held";
  EXPECT_FALSE(hint->IsShownByGame());
  // Takes effect at once, without a Step: nothing else asks for the hint any more.
  hint->Hold(false);
  EXPECT_FALSE(widget->activeSelf());
  hint->Show();
  // The reverse case: the game is still showing the hint, so ending the hold must not hide it.
  hint->Hold(true);
  hint->Hold(false);
  EXPECT_TRUE(widget->activeSelf()) << "a release leaves the game's own showing alone";
}
