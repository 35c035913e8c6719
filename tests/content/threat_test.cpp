// The shipped level scene with a ninja that stands still: the camera frames it clear of the
// screen's bottom edge, and the soldier that sees it warns with its attack icon, on the
// screen and in time, before the shot that costs a heart, at the hardest difficulty.

#include <optional>

#include <gtest/gtest.h>

#include "engine/platform/settings_store.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/content/level_scene.h"
#include "src/enemies/enemy/attack_icon.h"
#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/weapon.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/player/player.h"
#include "src/ui/level_interface.h"

using namespace engine;

TEST(Threat, AnIdleNinjaIsFramedWarnedInTimeAndHit) {
  TestWorld tw;
  content::LoadGameContent(tw.world());
  // Level 1's third room (one soldier on a ledge), at the last difficulty configuration.
  ASSERT_TRUE(FileSystem::SaveFile({.CurrentLevel = 1, .CurrentStage = 2}));
  Prefs::SetInt("diffconf", 9);
  ASSERT_TRUE(tw.world().LoadSceneNow(0));
  tw.Step(6);
  ASSERT_TRUE(Game::UI::PressButtonNamed("Play"));
  tw.Step();
  GameHandler* game = GameHandler::Singleton().Get();
  ASSERT_TRUE(game && game->Player);
  Player& ninja = *game->Player.Get();
  std::vector<Game::Enemy::Enemy*> enemies = FindObjectsOfType<Game::Enemy::Enemy>();
  ASSERT_EQ(enemies.size(), 1u);
  Game::Enemy::Enemy& soldier = *enemies.front();
  int frame = 0;
  std::optional<int> shot, warned;
  ASSERT_TRUE(soldier.weapon);
  soldier.weapon->OnFire.Add([&](Ray) {
    if (!shot) shot = frame;
  });
  const int health = ninja.Health();
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  for (; frame < 60 * 8 && ninja.Health() == health; ++frame) {
    tw.Step();
    AttackIcon* icon = soldier.IconAttack.Get();
    SceneObject* base = icon ? icon->baseIcon.Get() : nullptr;
    if (!warned && base && base->activeInHierarchy()) {
      warned = frame;
      // The icon is where a player sees it: on the screen, below the interface's top band.
      const Vec3 v = cam->WorldToViewportPoint(base->transform().position());
      EXPECT_GT(v.x, 0.05f);
      EXPECT_LT(v.x, 0.95f);
      EXPECT_GT(v.y, 0.12f);
      EXPECT_LT(v.y, 1 - 190.0f / 1080);
    }
  }
  ASSERT_LT(ninja.Health(), health) << "the soldier never hit the idle ninja in 8 s";
  ASSERT_TRUE(warned && shot);
  EXPECT_GE((*shot - *warned) / 60.0, 0.5)
      << "the icon shows " << (*shot - *warned) << " frames before the shot";
  // The standing ninja's feet, a capsule's half height under its centre, clear of the bottom edge.
  const Vec3 feet = cam->WorldToViewportPoint(ninja.transform().position() - Vec3(0, 1, 0));
  EXPECT_GE(feet.y, 0.12f);
}
