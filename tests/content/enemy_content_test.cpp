/*
 * Checks the enemies the game ships and the parsers that read enemies, rooms and levels. The
 * fixture's tests load the full game content into a fresh world, then either instantiate templates
 * directly or play a one-stage level registered on the fly. The last test works in a bare world
 * and feeds small JSON documents to the parsers, comparing the exact error text. There the order
 * of registration matters: a weapon, an enemy and a stage are registered in turn, each before the
 * documents that refer to it.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/ik_solvers.h"
#include "engine/anim/ragdoll_blender.h"
#include "engine/platform/content.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/content/enemy_template.h"
#include "src/content/level_scene.h"
#include "src/content/stage_template.h"
#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/enemy_controll.h"
#include "src/enemies/enemy/weapon.h"
#include "src/enemies/kinds/enemy_ninja.h"
#include "src/enemies/kinds/enemy_robot.h"
#include "src/enemies/kinds/enemy_soldier_fly.h"
#include "src/enemies/kinds/enemy_tank.h"
#include "src/enemies/kinds/shuriken_ik.h"
#include "src/game/base_level.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/player/ragdoll.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"
#include "src/ui/level_interface.h"

using namespace engine;
using Game::Enemy::Enemy;

namespace {

// The shipped content with level 1 cut down to one stage (so it is also the boss's stage).
class ShippedEnemies : public ::testing::Test {
 protected:
  void SetUp() override { content::LoadGameContent(tw.world()); }

  // Builds a level of one stage at run time, loads it and presses Play, so the returned level
  // should already have its stage placed. Returns null when there is no game handler, so a caller
  // has to assert on the result before using it.
  BaseLevel* PlayOnly(const std::string& stage, const std::string& boss) {
    content::LevelSceneDef def;
    def.name = "LVL$Test$1";
    def.stages = {stage};
    def.boss = boss;
    // The definition is captured by value, so the builder stays valid after this function has
    // returned and its local is gone.
    tw.world().AddSceneToBuild(def.name, [def](Scene&) { content::BuildLevelScene(def); });
    // The scene just added is taken to sit at the end of the build list: if it makes the count 5,
    // index 4 is loaded.
    EXPECT_TRUE(tw.world().LoadSceneNow(tw.world().sceneCountInBuildSettings() - 1));
    tw.Step(3);
    Game::UI::PressButtonNamed("Play");  // the scene opens on the start screen
    tw.Step();
    GameHandler* game = GameHandler::Singleton().Get();
    return game ? game->Level() : nullptr;
  }

  TestWorld tw;
};

TEST_F(ShippedEnemies, EveryTemplateBuildsItsKindWithModelRagdollAndWeapons) {
  const struct {
    const char* name;
    // A lambda without captures converts to a plain function pointer, so each row can carry its
    // own cast. dynamic_cast also accepts derived classes, so a row proves that the enemy is built
    // on that kind, not that it is exactly that class.
    bool (*isKind)(Enemy*);
  } kinds[] = {
      {"Soldier", [](Enemy* e) { return dynamic_cast<Game::Enemy::EnemySoldier*>(e) != nullptr; }},
      {"Ninja", [](Enemy* e) { return dynamic_cast<Game::Enemy::EnemyNinja*>(e) != nullptr; }},
      {"FlyingSoldier",
       [](Enemy* e) { return dynamic_cast<Game::Enemy::EnemySoldierFly*>(e) != nullptr; }},
      {"Tank", [](Enemy* e) { return dynamic_cast<Game::Enemy::EnemyTank*>(e) != nullptr; }},
      {"Robot", [](Enemy* e) { return dynamic_cast<Game::Enemy::EnemyRobot*>(e) != nullptr; }},
      {"BossBazooka",
       [](Enemy* e) { return dynamic_cast<Game::Enemy::EnemySoldier*>(e) != nullptr; }},
      {"BossNinja", [](Enemy* e) { return dynamic_cast<Game::Enemy::EnemyNinja*>(e) != nullptr; }},
      {"BossTank", [](Enemy* e) { return dynamic_cast<Game::Enemy::EnemyTank*>(e) != nullptr; }},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    // No frame is stepped between this call and the checks, so they see the enemy as the template
    // built it, before it has had a frame to fill in anything late.
    SceneObject* o = Templates::Instantiate(k.name);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name(), std::string(k.name) + "(Clone)");
    auto* e = o->GetComponent<Enemy>();
    // The lookup goes through the common base class, so one line serves every row. The assertion
    // below has to stop the test, since the later checks dereference the pointer.
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(k.isKind(e));
    EXPECT_EQ(o->layer(), kLayerEnemy);
    EXPECT_TRUE(e->Collider) << "the leap aims at the body's collider";
    // The ragdoll is tested before its parts, so a template without one fails the expectation
    // instead of dereferencing null.
    EXPECT_TRUE(e->Ragdoll && e->Ragdoll->Hips && e->Ragdoll->Spine2IK &&
                !e->Ragdoll->rigidbodies.empty());
    EXPECT_TRUE(e->animator && e->ragdollBlender && !e->ikFabrics.empty());
    EXPECT_TRUE(e->weapon && e->weaponForRagdoll && e->renderer && e->deadMaterial &&
                e->RightFinger);
    EXPECT_TRUE(o->Find("FadeEffect")) << "a talking boss leaves its dissolve behind";
    // Parts that belong to one kind are reached through a cast. It gives null for an enemy of
    // another kind, which skips the block, so a row needs no flag to say which parts to expect.
    if (auto* tank = dynamic_cast<Game::Enemy::EnemyTank*>(e)) {
      EXPECT_TRUE(tank->hat);
    }
    if (auto* robot = dynamic_cast<Game::Enemy::EnemyRobot*>(e)) {
      EXPECT_TRUE(robot->hat);
    }
    if (auto* ninja = dynamic_cast<Game::Enemy::EnemyNinja*>(e)) {
      EXPECT_TRUE(ninja->rigidbody && ninja->contactPhysics && ninja->groundDetect &&
                  ninja->ShurikenIk && ninja->headIK);
      EXPECT_FALSE(ninja->rigidbody->useGravity()) << "the ninja carries its own quarter gravity";
    }
    Destroy(o);
  }
}

TEST_F(ShippedEnemies, RoomsPlaceTheirEnemiesAndTheLastStageItsBoss) {
  BaseLevel* level = PlayOnly("Location 5", "BossBazooka");
  ASSERT_NE(level, nullptr);
  Stage* stage = level->CurrentStage.Get();
  ASSERT_NE(stage, nullptr);
  SceneObject* boss = level->Boss.Get();
  ASSERT_NE(boss, nullptr) << "the last stage places the level's boss";
  EXPECT_EQ(boss->name(), "BossBazooka(Clone)");
  // Compares addresses: the boss must be a direct child of the stage object, not merely somewhere
  // below it.
  EXPECT_EQ(boss->parent(), &stage->gameObject()) << "the boss leaves with its stage";
  EXPECT_NEAR(Distance(boss->transform().position(), stage->BossPlace->transform().position()), 0,
              1e-4f);
  auto* reg = Game::Enemy::EnemyControll::Singleton();
  ASSERT_NE(reg, nullptr);
  // The set folds equal names together, so the comparison fixes which enemies are registered, not
  // how many of each. Two soldiers would still give one "Soldier(Clone)". The boss is expected in
  // the same registry as the room's own enemies.
  std::set<std::string> names;
  for (Enemy* e : reg->GetArray()) names.insert(e->gameObject().name());
  EXPECT_EQ(names, (std::set<std::string>{"Ninja(Clone)", "Robot(Clone)", "Soldier(Clone)",
                                          "BossBazooka(Clone)"}));
  EXPECT_FALSE(stage->IsBossDead());
  // No frame passes between the hit and the second question, so the stage has to report the death
  // at once, and a single hit of 1 has to be enough to kill this boss.
  boss->GetComponent<Enemy>()->TakeDamage(1);
  EXPECT_TRUE(stage->IsBossDead());
}

TEST_F(ShippedEnemies, EveryShippedRoomButTheFirstHoldsAFight) {
  // The rooms are found by name, "Location 2" to "Location 6". A further room is not covered until
  // the upper bound is raised.
  for (int i = 2; i <= 6; ++i) {
    SCOPED_TRACE(i);
    SceneObject* room = Templates::Instantiate("Location " + std::to_string(i));
    ASSERT_NE(room, nullptr);
    int count = 0;
    for (auto* e : room->GetComponentsInChildren<Enemy>(true)) count += e != nullptr;
    // Both limits are inclusive: rooms with 2, 3 or 4 enemies pass, while 1 or 5 fails.
    EXPECT_GE(count, 2);
    EXPECT_LE(count, 4) << "a small fight";
    Destroy(room);
  }
}

// Each broken document must be refused with a message made of the document's name, the JSON path
// of the fault and the reason. The texts are compared whole, so rewording a message or adding an
// allowed value to one of its lists means changing the row here too.
TEST(EnemyContent, BrokenTemplatesNameTheirFault) {
  TestWorld tw;
  // The builder is empty because this test never instantiates the weapon; the name is what the
  // Grunt below refers to. "Catapult" stays unregistered, which is what its row relies on.
  Templates::Register("Pistol", [](SceneObject&) {});
  const struct {
    std::string json;
    std::string error;
  } broken[] = {
      {R"({"kind":"soldier"})", "e.json: $.name: missing"},
      {R"({"name":"X","kind":"dragon"})",
       "e.json: $.kind: unknown kind \"dragon\" (one of soldier, ninja, fly, tank, robot)"},
      {R"({"name":"X","kind":"soldier","health":0})",
       "e.json: $.health: an enemy needs at least 1 health"},
      {R"({"name":"X","kind":"soldier","colours":{"hat":"#ffffff"}})",
       "e.json: $.colours.hat: unknown colour slot (one of suit, accent, skin, dark, eyes, metal)"},
      {R"({"name":"X","kind":"soldier","weapon":{"model":"sword"}})",
       "e.json: $.weapon.model: unknown weapon model \"sword\" (one of rifle, sniper, pistol, "
       "bazooka, shuriken, laser)"},
      {R"({"name":"X","kind":"soldier","weapon":{"template":"Catapult"}})",
       "e.json: $.weapon.template: unknown weapon template \"Catapult\" (content/weapons.json)"},
      {R"({"name":"X","kind":"ninja","mass":0})", "e.json: $.mass: must be positive"},
  };
  for (const auto& b : broken) {
    try {
      // The second argument of Parse is the name that opens the expected message. The failure on
      // the next line is reached only when the parser has accepted the document.
      content::ParseEnemy(ContentDocument::Parse(b.json, "e.json").Root());
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()), b.error);
    }
  }
  // Grunt has to be known before the rooms below are parsed. Otherwise the rows about positions
  // could be refused for their template instead of for the place they mean to test.
  content::RegisterEnemyTemplate(content::ParseEnemy(
      ContentDocument::Parse(R"({"name":"Grunt","kind":"soldier","weapon":{"template":"Pistol"}})",
                             "g.json")
          .Root()));
  // Each room has one fault, and the path must point at it by index. In the last row the enemy's
  // place and its first point, both [0,0], are fine, so the message has to name points[1], the
  // [0,-3] entry.
  const struct {
    std::string json;
    std::string error;
  } rooms[] = {
      {R"({"name":"Location 9","chests":[[0,0]],"enemies":[{"template":"Nobody","at":[0,0]}]})",
       "s.json: $.enemies[0].template: unknown enemy template \"Nobody\""},
      {R"({"name":"Location 9","chests":[[0,0]],"enemies":[{"template":"Grunt","at":[30,0]}]})",
       "s.json: $.enemies[0].at: lies outside the room"},
      {R"({"name":"Location 9","chests":[[0,0]],"enemies":[{"template":"Grunt","at":[0,0],"points":[[0,0],[0,-3]]}]})",
       "s.json: $.enemies[0].points[1]: lies outside the room"},
  };
  for (const auto& b : rooms) {
    try {
      content::ParseStage(ContentDocument::Parse(b.json, "s.json").Root());
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()), b.error);
    }
  }
  // A level is also refused for an unknown stage, so this one is registered first to leave the
  // boss as the only fault.
  content::RegisterStageTemplate(content::ParseStage(
      ContentDocument::Parse(R"({"name":"Location 9","chests":[[0,0]]})", "s.json").Root()));
  try {
    content::ParseLevelScene(
        ContentDocument::Parse(R"({"stages":["Location 9"],"boss":"BossNobody"})", "l.scene")
            .Root(),
        "LVL$x$1");
    ADD_FAILURE() << "accepted a missing boss";
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()), "l.scene: $.boss: unknown boss template \"BossNobody\"");
  }
}

}  // namespace
