/*
 * Checks the two signs that warn of an attack: the ring drawn over an enemy while it charges, and
 * the screen-edge arrows that point to attackers out of view. Both follow the soldier's
 * attackTarget, so a test starts or stops an attack there, steps the world and reads what is
 * shown. IconSoldier steps once itself, while MakeWarnings does not, so its callers must step
 * before they look at the arrows. The overlay keeps one list of arrows, and several tests depend
 * on which end of it shrinks.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/attack_icon.h"
#include "src/enemies/enemy/warning_attack_enemy_ui.h"

#include "tests/enemies/fight_fixture.h"

using namespace engine;
using namespace fight;
using enemy_test::EnemySoldier;
using enemy_test::MakeSoldier;

namespace {

// Scale, icon template and icon offset are set while the Construction scope is open. The step
// after it lets the soldier come to life, so callers can read IconAttack as soon as this returns.
EnemySoldier* IconSoldier(Fight& f, Vec3 at, Vec3 scale = Vec3(1)) {
  EnemySoldier* e;
  {
    Construction c;
    e = MakeSoldier(at);
    e->transform().SetLocalScale(scale);
    e->attackIconTemplate = {"AttackIcon"};
    e->posAttackIcon = {0, 2.5f, 0};
  }
  f.tw.Step();
  return e;
}

// The arrow template is a root with one child, which is why a test can reach the marker with
// GetChild(0). The overlay object holds the component and is also the parent given for the arrows.
WarningAttackEnemyUI* MakeWarnings(Player* player) {
  Templates::Register("WarningArrow", [](SceneObject& root) { CreateObject("Marker", &root); });
  Construction c;
  SceneObject* overlay = CreateObject("Warnings");
  auto* ui = overlay->AddComponent<WarningAttackEnemyUI>();
  ui->player = player;
  ui->templateIcon = {"WarningArrow"};
  ui->iconsParent = overlay;
  return ui;
}

}  // namespace

TEST(AttackIcon, TheRingFillsWithTheChargeAndShowsOnlyWhileTheAttackIsReady) {
  Fight f;
  EnemySoldier* e = IconSoldier(f, {-6, 0, 0});
  AttackIcon* icon = e->IconAttack.Get();
  ASSERT_NE(icon, nullptr);
  SceneObject* base = icon->baseIcon.Get();
  EXPECT_FALSE(base->activeSelf()) << "hidden before the fight";
  e->attackTarget.StartAttack();
  f.tw.Step(8);
  EXPECT_FALSE(base->activeSelf()) << "still in the start delay";
  // These steps come on top of the 8 above, 32 in all since the attack began.
  f.tw.Step(8 + 16);  // the start delay is over, half the charge done
  ASSERT_TRUE(base->activeSelf());
  // The fill is the elapsed charge over a full charge of 0.5 s, so 0.25 s gives a ring half full.
  EXPECT_NEAR(icon->circleRed->fillAmount(), e->attackTarget.CurrentAttackDelay / 0.5f, 1e-5f);
  EXPECT_GT(icon->circleRed->fillAmount(), 0.4f);
  EXPECT_LT(icon->circleRed->fillAmount(), 0.6f);
  // Drawn 13 units from the camera, on the line to the enemy's icon.
  Vec3 cam = Camera::main()->transform().position();
  Vec3 at = base->transform().position();
  EXPECT_NEAR(Distance(cam, at), AttackIcon::kCameraDistance, 1e-3f);
  Vec3 line = Normalized(icon->transform().position() - cam);
  // Same direction from the camera and a fixed distance together pin the icon to a single point.
  EXPECT_NEAR(glm::dot(Normalized(at - cam), line), 1, 1e-5f);
  EXPECT_NEAR(glm::dot(base->transform().forward(), line), 1, 1e-4f);
  e->attackTarget.StopAttack();
  f.tw.Step();
  EXPECT_FALSE(base->activeSelf());
  e->TakeDamage(1);
  // Stopping the attack hid only the base icon; death switches off the whole icon object.
  EXPECT_FALSE(icon->gameObject().activeSelf()) << "hidden at death";
}

TEST(AttackIcon, KeepsItsAuthoredSizeOnEnemiesOfAnyScale) {
  Fight f;
  // The last scale differs per axis, so a single correction factor would not do: under 0.5, 1.5, 1
  // an icon needs a scale of its own of 2, 0.667, 1 to come out at 1.
  for (Vec3 scale : {Vec3(1), Vec3(2, 2, 2), Vec3(0.5f, 1.5f, 1)}) {
    EnemySoldier* e = IconSoldier(f, {-6, 0, 0}, scale);
    Vec3 size = e->IconAttack->transform().lossyScale();
    EXPECT_NEAR(size.x, 1, 1e-5f);
    EXPECT_NEAR(size.y, 1, 1e-5f);
    EXPECT_NEAR(size.z, 1, 1e-5f);
  }
}

TEST(WarningArrows, TheContactParameterIsWhereTheLinesCross) {
  // The result is the fraction along the first line, not the second: the lines meet at (1, 1),
  // halfway along the first but only a fifth of the way along the other. The two cases below put a
  // vertical line second and then first, where working with slopes would divide by zero.
  EXPECT_FLOAT_EQ(WarningAttackEnemyUI::GetTContactLines({0, 0}, {2, 2}, {0, 1}, {5, 1}), 0.5f);
  EXPECT_FLOAT_EQ(WarningAttackEnemyUI::GetTContactLines({0, 0}, {4, 1}, {2, 0}, {2, 3}), 0.5f);
  EXPECT_FLOAT_EQ(WarningAttackEnemyUI::GetTContactLines({1, 1}, {1, 5}, {0, 3}, {9, 3}), 0.5f);
}

TEST(WarningArrows, AnEnemyStraightAboveGetsAnArrowUpWithItsMarkerATenthInsideTheTopEdge) {
  Fight f;
  WarningAttackEnemyUI* ui = MakeWarnings(f.stage.player);
  EnemySoldier* e = IconSoldier(f, {0, 60, 0});
  e->attackTarget.StartAttack();
  ui->ActiveWithDelay(true, 0.25f);
  // Only a few frames, well short of the 0.25 s delay, so the overlay must still be off.
  f.tw.Step(5);
  EXPECT_FALSE(ui->Active()) << "after a quarter of a second of real time";
  f.tw.StepSeconds(0.3);
  ASSERT_TRUE(ui->Active());
  ASSERT_EQ(ui->Icons().size(), 1u);
  Transform& arrow = ui->Icons()[0]->transform();
  Camera* cam = Camera::main();
  float hw = static_cast<float>(cam->pixelWidth() / 2),
        hh = static_cast<float>(cam->pixelHeight() / 2);
  // The inset is a tenth of the half diagonal, not of the half height. On a 1920 by 1080 screen D
  // is about 1101, so the marker sits at 540 - 110 = 430 above the centre.
  float D = std::sqrt(hw * hw + hh * hh);
  EXPECT_NEAR(arrow.GetChild(0)->localPosition().y, hh - 0.1f * D, 1e-2f);
  EXPECT_NEAR(arrow.up().y, 1, 1e-5f);
  EXPECT_NEAR(glm::dot(arrow.forward(), Forward()), 1, 1e-5f);
}

TEST(WarningArrows, OneArrowPerOffScreenAttackerAndTheListShrinksFromItsFront) {
  Fight f;
  WarningAttackEnemyUI* ui = MakeWarnings(f.stage.player);
  EnemySoldier* left = IconSoldier(f, {-300, 0, 0});
  EnemySoldier* right = IconSoldier(f, {300, 0, 0});
  EnemySoldier* near = IconSoldier(f, {-5, 0, 0});
  for (EnemySoldier* e : {left, right, near}) e->attackTarget.StartAttack();
  ui->SetActive(true);
  f.tw.Step();
  ASSERT_EQ(ui->Icons().size(), 2u) << "the one on screen gets none";
  // Kept to tell afterwards which arrow object survived, since direction alone would not show
  // whether the front or the back one was removed.
  Ref<SceneObject> second = ui->Icons()[1];
  EXPECT_LT(ui->Icons()[0]->transform().up().x, -0.99f) << "the first points left";
  left->attackTarget.StopAttack();
  f.tw.Step();
  ASSERT_EQ(ui->Icons().size(), 1u);
  EXPECT_EQ(ui->Icons()[0], second) << "the front arrow went";
  EXPECT_GT(ui->Icons()[0]->transform().up().x, 0.99f) << "and it now points right";
  ui->ActiveWithDelay(false, 0);
  f.tw.Step(2);
  EXPECT_TRUE(ui->Icons().empty());
  EXPECT_FALSE(ui->Active());
}

// Three warned attackers, then one, then none: the list keeps exactly one arrow per warned
// enemy however many stop at once (a shrink that also counted its removals up would leave
// stale arrows behind); the ninja's death takes every arrow and switches them off.
TEST(WarningArrows, ShrinkingByTwoAndToZeroLeavesNoStaleArrowAndDeathClearsThem) {
  Fight f;
  WarningAttackEnemyUI* ui = MakeWarnings(f.stage.player);
  std::vector<EnemySoldier*> far;
  for (float x : {-300.0f, 300.0f, -400.0f}) far.push_back(IconSoldier(f, {x, 0, 0}));
  for (EnemySoldier* e : far) e->attackTarget.StartAttack();
  ui->SetActive(true);
  f.tw.Step();
  ASSERT_EQ(ui->Icons().size(), 3u);
  far[0]->attackTarget.StopAttack();
  // Both stop before the next step, so one update has to drop two arrows. The one left attacking
  // is far[1], on the right.
  far[2]->attackTarget.StopAttack();
  f.tw.Step();
  ASSERT_EQ(ui->Icons().size(), 1u) << "two stopped at once";
  f.tw.Step();  // the arrows left at the back are turned on the next frame
  ASSERT_EQ(ui->Icons().size(), 1u);
  EXPECT_GT(ui->Icons()[0]->transform().up().x, 0.99f)
      << "the one left points at the one still attacking";
  far[1]->attackTarget.StopAttack();
  f.tw.Step(2);
  EXPECT_TRUE(ui->Icons().empty()) << "none warned, none shown";

  for (EnemySoldier* e : far) e->attackTarget.StartAttack();
  f.tw.Step();
  ASSERT_EQ(ui->Icons().size(), 3u);
  // The references are copied because the overlay's own list is about to be emptied, and the
  // arrows must be checked after that.
  std::vector<Ref<SceneObject>> arrows(ui->Icons().begin(), ui->Icons().end());
  // Protection is ended first so that it cannot absorb the hit, and with health at 1 a single
  // point of damage kills.
  f.player().StopInvulnerability();
  f.player().SetHealth(1);
  f.player().TakeDamage(1);
  f.tw.Step(2);
  EXPECT_TRUE(ui->Icons().empty()) << "the ninja died";
  EXPECT_FALSE(ui->Active());
  for (const auto& a : arrows) EXPECT_FALSE(a) << "every arrow is destroyed";
}

TEST(WarningArrows, ASecondOverlayDestroysItself) {
  Fight f;
  WarningAttackEnemyUI* first = MakeWarnings(f.stage.player);
  // Held as a Ref because the component is expected to be gone after the step; a plain pointer
  // could not be tested then.
  Ref<WarningAttackEnemyUI> second = MakeWarnings(f.stage.player);
  f.tw.Step();
  EXPECT_EQ(WarningAttackEnemyUI::Instance(), first);
  EXPECT_FALSE(second) << "gone with its object";
}
