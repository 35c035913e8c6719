#include "src/enemies/enemy/enemy_displays.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "engine/testing/test_world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include "src/game/level_context.h"
#include "src/stage/stage_context.h"

#include "tests/enemies/enemy_fixture.h"

using namespace engine;
using engine::ui::CreateWidget;
using namespace enemy_test;
using Game::UI::BossUI;

namespace {

BossUI* MakeBar(ui::Image** fillOut) {
  Construction c;
  SceneObject* bar = CreateWidget("BossBar");
  SceneObject* fill = CreateWidget("Fill", bar);
  *fillOut = fill->AddComponent<ui::Image>();
  auto* ui = CreateObject("BossUI")->AddComponent<BossUI>();
  ui->HealthbarImage = *fillOut;
  return ui;
}

}  // namespace

TEST(BossBar, FollowsTheBoundBossAndLeavesEarlierSubscriptionsInPlace) {
  TestWorld tw;
  MakeRegistry();
  ui::Image* fill = nullptr;
  BossUI* ui = MakeBar(&fill);
  Ref<BossUI> second(MakeBar(&fill));
  ui::Image* firstFill = ui->HealthbarImage.Get();
  EnemySoldier* first = MakeSoldier({0, 0, 0}, 10);
  EnemySoldier* boss = MakeSoldier({2, 0, 0}, 4);
  tw.Step();
  EXPECT_EQ(BossUI::Instance(), ui);
  EXPECT_FALSE(second) << "one bar per scene";

  BossUI::Instance()->BossOf(&first->gameObject());  // as the level binds a boss
  EXPECT_EQ(ui->Boss(), first);
  first->TakeDamage(1);
  EXPECT_NEAR(firstFill->fillAmount(), 0.9f, 1e-5f);

  ui->Boss(boss);
  boss->TakeDamage(1);
  EXPECT_NEAR(firstFill->fillAmount(), 0.75f, 1e-5f);
  first->TakeDamage(1);  // still subscribed; the bar shows the bound boss
  EXPECT_NEAR(firstFill->fillAmount(), 0.75f, 1e-5f);
  boss->TakeDamage(9);
  EXPECT_EQ(firstFill->fillAmount(), 0) << "below zero shows an empty bar";

  BossUI::Instance()->SetActive(false);
  EXPECT_FALSE(firstFill->gameObject().parent()->activeSelf()) << "the whole bar hides";
  EXPECT_TRUE(firstFill->gameObject().activeSelf());
  BossUI::Instance()->SetActive(true);
  EXPECT_TRUE(firstFill->gameObject().parent()->activeSelf());
}

TEST(EnemyCounter, ShowsTheCountAndIconsAtTheirOwnAspect) {
  TestWorld tw;
  EnemyCountUI* counter;
  Ref<EnemyCountUI> spare;
  {
    Construction c;
    SceneObject* o = CreateWidget("EnemyCount");
    counter = o->AddComponent<EnemyCountUI>();
    counter->text = CreateWidget("Text", o)->AddComponent<ui::Text>();
    counter->enemyImage = CreateWidget("Icon", o)->AddComponent<ui::Image>();
    counter->soldierIcon = std::make_shared<Sprite>();
    spare = CreateObject("Another")->AddComponent<EnemyCountUI>();
  }
  tw.Step();
  EXPECT_EQ(EnemyCountUI::EnemyCount(), counter);
  EXPECT_FALSE(spare);
  counter->SetCount(12);
  EXPECT_EQ(counter->text->text(), "12");
  counter->SetSoldierIcon();
  EXPECT_EQ(counter->enemyImage->sprite(), counter->soldierIcon);
  EXPECT_TRUE(counter->enemyImage->preserveAspect());
}
