/*
 * Plays the shipped content from the start-up scene and checks how broken stages and levels are
 * reported. Two tests load the content into a fresh world, step frames until the level is open and
 * press Play before they look at the stage, the player or the save notice. The third creates no
 * world and hands small documents straight to the parsers.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/content.h"
#include "engine/platform/save_queue.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/fault_injection.h"
#include "engine/testing/test_world.h"

#include "src/content/level_scene.h"
#include "src/content/stage_template.h"
#include "src/economy/wood_chest.h"
#include "src/enemies/enemy/enemy_controll.h"
#include "src/game/base_level.h"
#include "src/game/game_events.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/player/player.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"
#include "src/ui/level_interface.h"
#include "src/ui/save_notice.h"

using namespace engine;

namespace {

TEST(GameContent, ShippedLevelLoadsAndPlacesItsFirstStageWithTheNinja) {
  TestWorld tw;
  content::LoadGameContent(tw.world());
  // Scene 0 is the start-up scene, so this asks for at least two more besides it.
  ASSERT_GE(tw.world().sceneCountInBuildSettings(), 3);
  ASSERT_TRUE(tw.world().LoadSceneNow(0)) << "the start-up scene";
  tw.Step(3);  // the start-up object opens the saved level (the first on a new run)
  GameHandler* game = GameHandler::Singleton().Get();
  ASSERT_NE(game, nullptr);
  tw.Step(3);
  BaseLevel* level = game->Level();
  ASSERT_NE(level, nullptr);
  EXPECT_FALSE(level->CurrentStage) << "the scene opens on the start screen";
  EXPECT_TRUE(Pause::IsPause());
  ASSERT_TRUE(Game::UI::PressButtonNamed("Play"));
  tw.Step();
  EXPECT_FALSE(Pause::IsPause());
  ASSERT_TRUE(level->CurrentStage) << "play starts with the first stage";
  EXPECT_EQ(level->CurrentStage->gameObject().name(), "Location 1(Clone)");
  ASSERT_TRUE(game->Player);
  EXPECT_FALSE(FindObjectsOfType<Game::Chests::WoodChest>().empty());
  ASSERT_TRUE(Game::Enemy::EnemyControll::Singleton()) << "the level counts its enemies";
  // Compares addresses, so the enemies must aim at the very player object the game handler holds.
  EXPECT_EQ(Game::Enemy::EnemyControll::Singleton()->target.Get(), game->Player.Get());
  // With no input at all, the player must survive the first two seconds of the first stage.
  tw.StepSeconds(2);
  EXPECT_FALSE(game->Player->IsDead());
}

TEST(GameContent, TheLevelShowsANoticeWhileProgressCannotBeSaved) {
  TestWorld tw;
  content::LoadGameContent(tw.world());
  ASSERT_TRUE(tw.world().LoadSceneNow(0));
  tw.Step(6);
  ASSERT_TRUE(Game::UI::PressButtonNamed("Play"));
  tw.Step();
  std::vector<SaveNoticeUI*> notices = FindObjectsOfType<SaveNoticeUI>();
  ASSERT_EQ(notices.size(), 1u) << "the level's interface places the notice";
  SceneObject* notice = notices[0]->notice.Get();
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->activeInHierarchy());
  {
    // The block limits the fault injection to the two saves below, so it is gone before the world
    // is torn down.
    FaultInjection faults;
    faults.Fail(0, WriteFault::DiskFull);
    StaticGameObserver::SaveProgress(1, 1);
    // The save is written beside the frames; the notice follows once the disk has answered.
    tw.runtime().saves().Flush();
    tw.Step();
    EXPECT_TRUE(notice->activeInHierarchy()) << "the disk refused the progress";
    faults.Heal();
    // The same progress is saved again once the disk works, and that success alone has to take the
    // notice down; nothing here hides it by hand.
    StaticGameObserver::SaveProgress(1, 1);
    tw.runtime().saves().Flush();
    tw.Step();
    EXPECT_FALSE(notice->activeInHierarchy()) << "saved after all";
  }
}

// Each document is meant to break one rule, so the expected message is not hidden behind another.
// The first has a usable chest and only its name is wrong; the third has a proper name and only
// its chest list is empty.
TEST(GameContent, BrokenStagesNameTheirFault) {
  const struct {
    std::string json;
    std::string error;
  } broken[] = {
      {R"({"name":"Room 1","chests":[[0,0]]})",
       "s.json: $.name: a stage template is named \"Location N\" or \"Location_p_N\""},
      {R"({"name":"Location 9","size":[20,10],"end":[15,0],"chests":[[0,0]]})",
       "s.json: $.end: lies outside the room"},
      {R"({"name":"Location 9","chests":[]})",
       "s.json: $.chests: every stage needs a wooden chest to hide its key in"},
      {R"({"name":"Location 9","chests":[[0,40]]})", "s.json: $.chests[0]: lies outside the room"},
  };
  for (const auto& b : broken) {
    try {
      content::ParseStage(ContentDocument::Parse(b.json, "s.json").Root());
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()), b.error);
    }
  }
  try {
    // A stage name is looked up while the level is parsed, so a misspelt one is refused here, with
    // its index in the list, and not when the level is played.
    content::ParseLevelScene(
        ContentDocument::Parse(R"({"stages":["Location 404"]})", "l.scene").Root(), "LVL$x$1");
    ADD_FAILURE() << "accepted a missing stage template";
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()),
              "l.scene: $.stages[0]: unknown stage template \"Location 404\"");
  }
  // The folder and the extension are dropped, while the dollar signs inside the name are kept.
  EXPECT_EQ(content::SceneNameFromPath("scenes/LVL$Roof$3.scene"), "LVL$Roof$3");
}

}  // namespace
