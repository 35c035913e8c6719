// The shipped level's chest room mid-visit and the menu's progress bar, drawn offscreen at
// two phone aspects; the pictures land in the build's screenshots folder.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/settings_store.h"
#include "engine/render/render_module.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/content/level_scene.h"
#include "src/economy/player_profile.h"
#include "src/game/base_level.h"
#include "src/game/game_events.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/stage/stage_context.h"
#include "src/ui/chest_openning_ui.h"
#include "src/ui/iron_chest_ui.h"
#include "src/ui/level_interface.h"
#include "src/ui/level_progress_ui.h"

using namespace engine;

namespace {

// Builds the path of a picture and creates its folder if needed. Without DR_BINARY_DIR the folder
// is made under the working directory: "a.png" becomes ./screenshots/a.png.
std::filesystem::path ShotPath(const std::string& name) {
  const char* bin = std::getenv("DR_BINARY_DIR");
  std::filesystem::path out = std::filesystem::path(bin ? bin : ".") / "screenshots" / name;
  std::filesystem::create_directories(out.parent_path());
  return out;
}

// One picture format: the width that goes with a height of 1080, and the ending that keeps the
// files of the two runs apart, as in chest_room.png and chest_room_wide.png.
struct Shot {
  int width;
  const char* suffix;
};
// GoogleTest finds this by argument lookup and uses it to print the parameter, which would
// otherwise appear as raw bytes.
void PrintTo(const Shot& s, std::ostream* os) { *os << s.width << "x1080"; }

class EconomyScreens : public ::testing::TestWithParam<Shot> {
 protected:
  void SetUp() override {
    Pause::OffPause();
    // Where a drawing world cannot be built, the test is reported as skipped and not as failed.
    // TearDown still runs then, and resetting the empty optional does nothing.
    try {
      tw.emplace(
          TestWorldOptions{.render = true, .renderWidth = GetParam().width, .renderHeight = 1080});
    } catch (const std::runtime_error& e) {
      GTEST_SKIP() << e.what();
    }
    rm = tw->runtime().GetModule<RenderModule>();
    ASSERT_TRUE(rm && rm->hasDevice());
    // The scene plays seconds before each picture; only the frames saved are drawn.
    rm->SetDrawFrames(false);
    content::LoadGameContent(tw->world());
  }
  void TearDown() override {
    tw.reset();
    Pause::OffPause();
    // This flag and the pause state are global, so they are put back for the test that follows.
    Game::UI::LevelProgressUI::ShowOnLaunch = true;
  }
  void OpenLevel() {
    ASSERT_TRUE(tw->world().LoadSceneNow(0));
    tw->Step(6);
    Game::UI::StartPlayFromMenu();
    ASSERT_NE(GameHandler::Singleton().Get(), nullptr);
    tw->StepSeconds(4);  // past the loading screen of the run's first scene
  }
  void Save(const std::string& name) {
    // Drawing and capture are switched on only for these two steps. The picture is fetched after
    // both are off again, from the last frame that was kept.
    rm->SetDrawFrames(true);
    rm->SetCaptureFrames(true);
    tw->Step(2);
    rm->SetCaptureFrames(false);
    rm->SetDrawFrames(false);
    engine::Image frame = rm->CaptureLastFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.WritePng(ShotPath(name + GetParam().suffix + ".png")));
  }

  std::optional<TestWorld> tw;
  RenderModule* rm = nullptr;
};

TEST_P(EconomyScreens, ChestRoomWithCoinsAndThePrizeOpened) {
  OpenLevel();
  GameHandler* game = GameHandler::Singleton().Get();
  Game::UI::ChestOpenningUI* room = Game::UI::ChestOpenningUI::Instance.Get();
  ASSERT_NE(room, nullptr);
  // A plan with the prize in the second chest opened, so the picture shows both kinds.
  room->ChestOpenNumberRewards.push_back(
      {0,
       {Game::Chests::ChestRewardType::Coins, Game::Chests::ChestRewardType::Skin,
        Game::Chests::ChestRewardType::Coins, Game::Chests::ChestRewardType::Coins,
        Game::Chests::ChestRewardType::Coins, Game::Chests::ChestRewardType::Coins,
        Game::Chests::ChestRewardType::Coins, Game::Chests::ChestRewardType::Coins,
        Game::Chests::ChestRewardType::Coins}});
  // Three keys pay for the three clicks below, so the second picture shows the room with none
  // left.
  game->PlayerProfile->KeysCount(3);
  // The open number matches the 0 at the head of the plan added above.
  LevelContext::Of().chestRoom->SetOpenNumber(0);
  LevelContext::Of().chestRoom->SetChestNumber(0);
  room->SetActivePanel(true);
  tw->Step();
  room->ironChestsUI[1]->OnClickChest();
  // Rewards follow the order of opening, not the place of the chest: this is the second one
  // opened, so it gets the second entry, the skin.
  room->ironChestsUI[3]->OnClickChest();
  tw->StepSeconds(0.5);
  Save("chest_room");
  room->ironChestsUI[8]->OnClickChest();
  tw->StepSeconds(0.5);
  Save("chest_room_no_keys");
}

TEST_P(EconomyScreens, LevelProgressBarAfterThreeLevels) {
  // Three names for the three levels already passed. They are stored before the level is opened,
  // while the boss of the current level is set on the level itself afterwards.
  Prefs::SetString(BaseLevel::PrevLevelBossesKey, "BossBazooka,BossNinja,BossTank");
  Game::UI::LevelProgressUI::ShowOnLaunch = true;
  OpenLevel();
  GameHandler::Singleton()->Level()->bossTemplate = {"BossRobot"};
  LevelContext::Of().progressBar->UpdateLevelProgress(3, 4);  // as the menu does when it opens
  Save("level_progress");
}

INSTANTIATE_TEST_SUITE_P(Aspects, EconomyScreens,
                         ::testing::Values(Shot{1920, ""}, Shot{2340, "_wide"}),
                         [](const ::testing::TestParamInfo<Shot>& p) {
                           // A suffix with at least one character names the run "Wide", an empty
                           // one "Standard".
                           return std::string(p.param.suffix[0] ? "Wide" : "Standard");
                         });

}  // namespace
