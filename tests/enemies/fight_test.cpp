// A whole exchange in the test room, headless: a soldier charges and fires, the ninja
// takes the hit, then leaps through the soldier, which falls and is removed.

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/attack_icon.h"
#include "src/enemies/enemy/weapon.h"
#include "src/enemies/enemy/weapon_templates.h"
#include "src/player/ragdoll.h"

#include "tests/enemies/fight_fixture.h"

using namespace engine;
using namespace fight;

TEST(ScriptedFight, ASoldierChargesFiresAndHitsThenTheNinjaLeapsThroughIt) {
  Fight f;
  Game::Enemy::Weapon::RegisterShippedWeaponTemplates();
  f.stage.stage->InitStage(f.stage.player);
  Player& p = f.player();
  f.tw.Step(30);  // settled on the floor
  enemy_test::EnemySoldier* e;
  {
    Construction c;
    e = enemy_test::MakeSoldier({5, 0, 0});
    e->attackIconTemplate = {"AttackIcon"};
    e->weapon->shellTemplate = {"Bullet"};
  }
  Ref<enemy_test::EnemySoldier> alive = e;
  f.tw.Step();
  const int hearts = p.Health();
  int shots = 0;
  e->attackTarget.OnAttack.Add([&](Game::Enemy::Enemy*, Transform*) { ++shots; });
  StageContext::Of().enemies->StartAttackAll();

  // The ring fills through the charge, then the shot.
  float lastFill = 0;
  bool rising = true;
  while (Time::time() < 5) {
    f.tw.Step();
    if (shots > 0) break;
    float fill = e->IconAttack->circleRed->fillAmount();
    if (fill < lastFill) rising = false;
    lastFill = fill;
  }
  ASSERT_EQ(shots, 1);
  EXPECT_TRUE(rising);
  EXPECT_GT(lastFill, 0.9f) << "nearly full the frame before the shot";
  for (int i = 0; i < 60 && p.Health() == hearts; ++i) f.tw.Step();
  EXPECT_EQ(p.Health(), hearts - 1) << "one heart";
  EXPECT_TRUE(p.IsBlinking());
  EXPECT_TRUE(p.IsInvulnerable());

  // The leap: press, drag right and a little up, release.
  f.tw.PointerDown({960, 400});
  f.tw.Step();
  f.tw.PointerMove({1160, 430});
  f.tw.Step(8);
  f.tw.PointerUp({1160, 430});
  bool died = false;
  e->OnDie.Add([&] { died = true; });
  for (int i = 0; i < 240 && !died; ++i) f.tw.Step();
  ASSERT_TRUE(died) << "the leap went through the soldier";
  EXPECT_TRUE(e->Ragdoll->IsPhysical()) << "it falls as a ragdoll";
  // Three seconds of game time, however slow the aim has made it.
  const double deathTime = Time::time();
  while (Time::time() < deathTime + 2.9) f.tw.Step();
  EXPECT_TRUE(alive);
  while (Time::time() < deathTime + 3.1) f.tw.Step();
  f.tw.Step();
  EXPECT_FALSE(alive) << "removed 3 seconds after its death";
}
