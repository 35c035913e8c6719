#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

#include "src/content/level_scene.h"
#include "src/economy/chest_items.h"
#include "src/economy/player_profile.h"
#include "src/economy/wood_chest.h"
#include "src/game/base_level.h"
#include "src/game/game_events.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/player/player.h"
#include "src/services/services_module.h"
#include "src/skins/skin_service.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"
#include "src/ui/chest_openning_ui.h"
#include "src/ui/iron_chest_ui.h"
#include "src/ui/level_interface.h"

using namespace engine;

namespace {

// The shipped game, played as a player would: keys smashed out of the stages' chests, the
// room opened by the completion, chests and the video button tapped on the screen.
class ChestRoomRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Pause::OffPause();
    Services::InstallServices(
        tw.runtime(), {.simulateAds = Services::AdSimulationMode::Succeed, .videoSeconds = 1});
    if (!services) services = tw.runtime().GetModule<Services::ServicesModule>();
    content::LoadGameContent(tw.world());
    ASSERT_TRUE(tw.world().LoadSceneNow(0));
    tw.Step(6);
    Game::UI::PressButtonNamed("Play");  // the scene opens on the start screen
    tw.Step();
    ASSERT_NE(Game(), nullptr);
    ASSERT_NE(Level(), nullptr);
    Game::UI::PressButtonNamed("Play");  // the scene opens on the start screen
    tw.Step();
    tw.KeyDown(engine::Key::C);  // the developer's invulnerability: this run is about the chests
    tw.Step();
    ASSERT_TRUE(Level()->CurrentStage);
  }
  void TearDown() override { Pause::OffPause(); }

  GameHandler* Game() { return GameHandler::Singleton().Get(); }
  BaseLevel* Level() { return Game()->Level(); }
  PlayerProfile& Profile() { return *Game()->PlayerProfile; }

  // Smashes the stage's chest that hides the key, once it is hidden (half a second of game
  // time into the stage, which a dialogue may hold up); false when the stage hides none.
  bool SmashKeyChest() {
    for (int frame = 0; frame < 60 * 20; ++frame) {
      Stage* stage = Level()->CurrentStage.Get();
      for (const Ref<Component>& c : stage ? stage->Chests : std::vector<Ref<Component>>{}) {
        auto* chest = dynamic_cast<Game::Chests::WoodChest*>(c.Get());
        if (chest && chest->ItemTemplate().name == "KeyChestItem") {
          chest->Break();
          return true;
        }
      }
      AnswerPanels();
      tw.Step();
    }
    return false;
  }
  // Between stages the player closes an interstitial advert and lets the new-skin panel go:
  // this run is about the chests.
  void AnswerPanels() {
    if (services) services->CloseStandIn();
    if (!Game::UI::PressButtonNamed("loseItButton")) Game::UI::PressButtonNamed("ClosePanelButton");
  }
  // Waits for the next stage to be placed.
  void WaitForStage(const Stage* previous) {
    for (int frame = 0;
         frame < 60 * 40 && (Level()->CurrentStage.Get() == previous || !Level()->CurrentStage);
         ++frame) {
      AnswerPanels();
      tw.Step();
    }
  }
  void ReachEnd() {
    Stage* stage = Level()->CurrentStage.Get();
    Game()->Player->transform().SetPosition(stage->endElevator->transform().position());
    tw.Step();
  }
  void Tap(Component& widget) {
    Vec2 at = widget.gameObject().GetComponent<ui::RectTransform>()->screenRect().center();
    tw.PointerDown(at);
    tw.Step();
    tw.PointerUp(at);
    tw.Step();
  }
  std::string StageName() { return Level()->CurrentStage->gameObject().name(); }

  TestWorld tw;
  Services::ServicesModule* services = nullptr;
};

TEST_F(ChestRoomRun, ThreeKeysOpenTheRoomSixChestsAndAVideoLaterTheNextStagePlays) {
  // Keys are collected stage by stage until three are held; the completion then opens the room.
  int stages = 0;
  while (Profile().KeysCount() < 3 && stages < 6) {
    int before = Profile().KeysCount();
    const bool smashed = SmashKeyChest();
    if (smashed) {
      EXPECT_EQ(Profile().KeysCount(), before + 1);
    }
    const Stage* played = Level()->CurrentStage.Get();
    ReachEnd();
    ++stages;
    if (Profile().KeysCount() < 3) WaitForStage(played);
  }
  ASSERT_EQ(Profile().KeysCount(), 3);
  const int nextStage = Level()->CurrStageNumber;
  std::string before = StageName();
  Game::UI::ChestOpenningUI* room = Game::UI::ChestOpenningUI::Instance.Get();
  ASSERT_NE(room, nullptr);
  tw.StepSeconds(1.5);
  EXPECT_FALSE(room->parent->activeSelf()) << "the room opens two seconds into the completion";
  tw.StepSeconds(1.0);
  ASSERT_TRUE(room->parent->activeSelf());
  EXPECT_TRUE(Pause::IsPause());
  EXPECT_EQ(Game::UI::ChestOpenningUI::OpenNumber(), 0);
  tw.StepSeconds(2);
  EXPECT_EQ(StageName(), before) << "the next stage waits while the room is open";
  Skins::Skin* prize = room->SkinReward;
  ASSERT_NE(prize, nullptr);

  for (int i : {0, 1, 2}) Tap(*room->ironChestsUI[size_t(i)]);
  EXPECT_EQ(Profile().KeysCount(), 0);
  EXPECT_EQ(Game::UI::ChestOpenningUI::ChestNumber(), 3);
  int coinsAfterThree = Profile().SoftCoins();
  EXPECT_EQ(coinsAfterThree, room->Coins[0] + room->Coins[1] + room->Coins[2]);

  ASSERT_TRUE(room->adsGetKeysButton->gameObject().activeInHierarchy());
  Tap(*room->adsGetKeysButton);
  tw.StepSeconds(1.5);  // the simulated video, then the reward a tenth of a second later
  EXPECT_EQ(Profile().KeysCount(), 3);
  for (int i : {3, 4, 5}) Tap(*room->ironChestsUI[size_t(i)]);
  EXPECT_EQ(Game::UI::ChestOpenningUI::ChestNumber(), 6);
  EXPECT_EQ(Profile().KeysCount(), 0);
  const auto& plan = room->CurrentRewards();
  int skinAt = -1;
  for (int k = 0; k < 9; ++k)
    if (plan.RewardTypes[size_t(k)] == Game::Chests::ChestRewardType::Skin) skinAt = k;
  int paid = 0;
  for (int k = 0; k < room->ChestWithCoinsOpenNumber; ++k) paid += room->Coins[size_t(k)];
  EXPECT_EQ(Profile().SoftCoins(), paid) << "every coin chest paid its amount";
  EXPECT_EQ(room->ChestWithCoinsOpenNumber, skinAt < 6 ? 5 : 6);
  EXPECT_EQ(Game()->SkinService->IsSkinInProfile(prize), skinAt < 6)
      << "the prize is owned once its chest opens";

  ASSERT_TRUE(room->closePanelButton->gameObject().activeInHierarchy());
  const Stage* roomStage = Level()->CurrentStage.Get();
  Tap(*room->closePanelButton);
  tw.Step(3);
  EXPECT_FALSE(room->parent->activeSelf());
  WaitForStage(roomStage);  // and lets a new-skin panel go, as between stages
  EXPECT_FALSE(Pause::IsPause());
  EXPECT_NE(StageName(), before) << "leaving the room loads the next stage";
  EXPECT_EQ(Level()->CurrStageNumber, nextStage);
  EXPECT_EQ(room->ironChestsUI.size(), 9u);
  for (const auto& chest : room->ironChestsUI)
    EXPECT_TRUE(chest) << "a stage load keeps the room's chests";
  EXPECT_EQ(Profile().SoftCoins(), paid);
}

}  // namespace
