/*
 * Takes a chest room through whole visits: a completion raises the room number, the room appears
 * two seconds later and pauses the game, taps spend keys, and leaving resumes play or hands over
 * to the new-skin panel. What a chest pays follows from how many were opened before it, looked up
 * in the room's plan, and not from which chest is tapped. The room number, opened-chest count and
 * keys live outside the room object, in statics and the profile, so tests set them directly. Plan
 * generation and the settings parser are tested without a room.
 */
#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/platform/content.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include "src/economy/chest.h"
#include "src/economy/chest_open_rewards.h"
#include "src/stage/stage.h"
#include "src/ui/chest_openning_ui.h"
#include "src/ui/chest_room_builder.h"
#include "src/ui/iron_chest_ui.h"
#include "src/ui/widget_kit.h"

#include "room_fixture.h"

using namespace engine;
using namespace Game::UI;
using Game::Chests::ChestRewardType;

namespace {

// Eight different amounts in rising order, so a sorted copy of the room's shuffled coins must
// equal this list. Eight serve nine chests because one of the nine openings is the skin's.
const std::vector<int32_t> kCoins = {10, 20, 30, 40, 50, 60, 70, 80};

class ChestRoomTest : public roomtest::RoomTest {
 protected:
  ChestOpenningUI* Build(std::vector<Game::Chests::ChestOpenNumberRewards> plans = {}) {
    ChestRoomSettings s{.Coins = kCoins, .ChestCount = 9, .Plans = std::move(plans)};
    room = BuildChestRoom(s);
    tw->Step();
    return room;
  }
  // What the completion events do with three keys.
  void OpenRoomAsACompletionDoes() {
    // Goes through the level context's handle, not the room pointer, so the tests also cover that
    // binding. The open number starts at -1, which makes the first room number 0 and lets plans
    // for room 0 apply to it.
    Bound<IChestRoom>& h = LevelContext::Of().chestRoom;
    h->SetChestNumber(0);
    h->SetOpenNumber(h->OpenNumber() + 1);
    h->SetChestRoomActiveWithDelay(true, 2);
  }
  // Keys are set before opening because the prompt, the way out and the video offer depend on
  // them. 2.1 s passes the two-second delay, so the room is on screen on return.
  void OpenRoomNow(int keys = 3) {
    Profile().KeysCount(keys);
    OpenRoomAsACompletionDoes();
    tw->StepSeconds(2.1);
  }
  IronChestUI& Chest(int i) { return *room->ironChestsUI[size_t(i)]; }
  void Tap(int i) { Chest(i).gameObject().GetComponent<ui::Button>()->Press(); }
  bool Shown(Component* c) { return c && c->gameObject().activeInHierarchy(); }
  bool Shown(SceneObject* o) { return o && o->activeInHierarchy(); }
  Skins::Skin* Given(int i) {
    auto* item = Chest(i).gameObject().GetComponent<Game::Chests::SkinChestItem>();
    return item && !item->IsDestroyed() ? item->Skin : nullptr;
  }
  int CoinsShown(int i) { return std::stoi(Chest(i).coinsItemText->text()); }
  // A plan of nine coin openings with the skin at `skinAt`.
  static Game::Chests::ChestOpenNumberRewards PlanWithSkinAt(int room, int skinAt) {
    Game::Chests::ChestOpenNumberRewards p{room,
                                           std::vector<ChestRewardType>(9, ChestRewardType::Coins)};
    // skinAt counts openings from 0, so 4 makes the fifth chest opened give the skin. It must be 0
    // to 8, as operator[] does not check.
    p.RewardTypes[size_t(skinAt)] = ChestRewardType::Skin;
    return p;
  }
  void OwnEverySkin() {
    for (Skins::Skin* s : Repo().Skins()) Service().AddSkinInProfile(s);
  }

  ChestOpenningUI* room = nullptr;
};

TEST(ChestOpenNumberRewards, GeneratedPlansPutTheSkinInTheRightThirdAndAreKeptPerRoom) {
  // A chance up to and including 0.2 puts the skin at 3 + pick, a higher one at 6 + pick: 0.1 with
  // pick 2 gives 5, 0.2001 with pick 0 gives 6.
  const struct {
    float chance;
    int pick;
    int skinAt;
  } cases[] = {{0.0f, 0, 3},    {0.2f, 1, 4}, {0.1f, 2, 5},
               {0.2001f, 0, 6}, {0.5f, 1, 7}, {1.0f, 2, 8}};
  for (const auto& c : cases) {
    auto plan = Game::Chests::MakeChestOpenNumberRewards(4, c.chance, c.pick);
    ASSERT_EQ(plan.RewardTypes.size(), 9u);
    EXPECT_EQ(plan.ChestOpenNumber, 4);
    for (int k = 0; k < 9; ++k)
      EXPECT_EQ(plan.RewardTypes[size_t(k)],
                k == c.skinAt ? ChestRewardType::Skin : ChestRewardType::Coins)
          << "chance " << c.chance << " pick " << c.pick << " position " << k;
  }

  // Over many rooms about one in five has the skin among chests 4 to 6.
  Random::Seed(7);
  std::vector<Game::Chests::ChestOpenNumberRewards> plans;
  int early = 0;
  for (int roomNumber = 0; roomNumber < 2000; ++roomNumber) {
    // The reference is used within this pass only: the next call adds a plan, and a growing vector
    // may move its elements.
    auto& plan = Game::Chests::FindOrMakeChestOpenNumberRewards(plans, roomNumber);
    auto at = std::find(plan.RewardTypes.begin(), plan.RewardTypes.end(), ChestRewardType::Skin) -
              plan.RewardTypes.begin();
    ASSERT_GE(at, 3);
    if (at < 6) ++early;
  }
  // A chance of 0.2 over 2000 rooms gives about 400 early skins; the tolerance accepts 340 to 460,
  // over three standard deviations of about 18 on each side.
  EXPECT_NEAR(early / 2000.0, 0.2, 0.03);
  // Rooms were asked for in order from 0, so index 5 is room 5. The copy is taken before the
  // second lookup so that a redraw in place would show up as a difference.
  std::vector<ChestRewardType> before = plans[5].RewardTypes;
  EXPECT_EQ(Game::Chests::FindOrMakeChestOpenNumberRewards(plans, 5).RewardTypes, before)
      << "kept, not drawn again";
  EXPECT_EQ(plans.size(), 2000u);
}

TEST_F(ChestRoomTest, TheFirstRoomIsNumberZeroAndOpensPausedTwoSecondsLaterWithShuffledCoins) {
  Build();
  EXPECT_EQ(ChestOpenningUI::OpenNumber(), -1);
  Profile().KeysCount(3);
  OpenRoomAsACompletionDoes();
  EXPECT_EQ(ChestOpenningUI::OpenNumber(), 0);
  // The default 99 tells a missing key from a stored 0.
  EXPECT_EQ(Prefs::GetInt("chestOpenNumber", 99), 0) << "stored at once";
  // 1.9 s and then 0.2 s more bracket the two-second delay: still hidden before it, shown and
  // paused after it.
  tw->StepSeconds(1.9);
  EXPECT_FALSE(room->parent->activeSelf());
  EXPECT_FALSE(Pause::IsPause());
  tw->StepSeconds(0.2);
  EXPECT_TRUE(room->parent->activeSelf());
  EXPECT_TRUE(Pause::IsPause());
  std::vector<int32_t> sorted = room->Coins;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, kCoins) << "the same amounts, in a new order";

  // The best prize is a skin not owned, shown before any chest opens.
  ASSERT_NE(room->SkinReward, nullptr);
  EXPECT_FALSE(Service().IsSkinInProfile(room->SkinReward));
  EXPECT_EQ(room->bestPrizeImage->sprite(), SkinPicture(*room->SkinReward));
  EXPECT_TRUE(room->bestPrizeImage->preserveAspect());
  // Keys held: the prompt and the key slots, no way out and no video.
  EXPECT_TRUE(Shown(room->chooseBoxText.Get()));
  EXPECT_FALSE(Shown(room->closePanelButton.Get()));
  EXPECT_FALSE(Shown(room->adsGetKeysButton.Get()));
}

TEST_F(ChestRoomTest, ThreeKeysThenAVideoForThreeMoreThenLeaving) {
  Build({PlanWithSkinAt(0, 4)});
  OpenRoomNow();
  Skins::Skin* prize = room->SkinReward;
  ASSERT_NE(prize, nullptr);
  int paid = 0;
  // These are openings 0, 1 and 2, so the skin planned for opening 4 is not reached; tapping chest
  // 4 pays coins and shows that the chest's own index does not matter.
  for (int i : {0, 4, 8}) {
    Tap(i);
    paid += CoinsShown(i);
    EXPECT_TRUE(Shown(Chest(i).coinsItemOpenedState.Get())) << i;
    EXPECT_FALSE(Shown(Chest(i).image.Get())) << i;
  }
  EXPECT_EQ(Profile().SoftCoins(), paid);
  EXPECT_EQ(paid, room->Coins[0] + room->Coins[1] + room->Coins[2])
      << "the first three amounts in their order";
  EXPECT_EQ(ChestOpenningUI::ChestNumber(), 3);
  EXPECT_EQ(Profile().KeysCount(), 0);
  EXPECT_TRUE(Shown(room->adsGetKeysButton.Get())) << "three chests open: the video is offered";
  EXPECT_TRUE(Shown(room->closePanelButton.Get()));
  EXPECT_FALSE(Shown(room->chooseBoxText.Get()));

  Tap(1);  // no key: nothing
  EXPECT_FALSE(Chest(1).IsOpened());

  room->adsGetKeysButton->Press();
  EXPECT_EQ(videos, 1);
  EXPECT_EQ(Profile().KeysCount(), 0) << "the keys come 0.1 s after the video";
  tw->StepSeconds(0.15);
  EXPECT_EQ(Profile().KeysCount(), 3);
  EXPECT_FALSE(Shown(room->closePanelButton.Get()));

  // The player gains the prize elsewhere meanwhile: the room's prize stays the same skin.
  Service().AddSkinInProfile(prize);
  Tap(0);  // already open: ignored
  EXPECT_EQ(Profile().KeysCount(), 3);
  // Chest 2 is the fourth opening and takes the fourth coin amount; chest 3 is then the fifth,
  // index 4 in the plan.
  Tap(2);
  Tap(3);  // the fifth opening is the skin's, whichever chest it is
  EXPECT_EQ(Given(3), prize);
  EXPECT_TRUE(prize->Available);
  EXPECT_TRUE(prize->Skipped) << "passed over by the unlock order";
  EXPECT_TRUE(Shown(Chest(3).skinItemOpenedState.Get()));
  EXPECT_FALSE(Shown(Chest(3).coinsItemOpenedState.Get()));
  Tap(5);
  EXPECT_EQ(ChestOpenningUI::ChestNumber(), 6);
  EXPECT_EQ(Profile().SoftCoins(), paid + CoinsShown(2) + CoinsShown(5));
  // Six chests opened less the one with the skin leaves five coin amounts used.
  EXPECT_EQ(room->ChestWithCoinsOpenNumber, 5);
  EXPECT_EQ(AfterRewardShown(), SkinUnlockedHeader(*prize));
  EXPECT_TRUE(Shown(room->adsGetKeysButton.Get()));

  room->closePanelButton->Press();
  EXPECT_FALSE(room->parent->activeSelf());
  EXPECT_FALSE(Pause::IsPause());
  EXPECT_EQ(unpausedTime, 1);
}

TEST_F(ChestRoomTest, AWonSkinIsOwnedWornAndPresentedWithItsKind) {
  // Two plans, because each pass of the loop opens a new room: number 0 for the character skin, 1
  // for the weapon skin. The skin is at opening 0, so a single key wins it.
  Build({PlanWithSkinAt(0, 0), PlanWithSkinAt(1, 0)});
  for (bool hero : {true, false}) {
    // Only one skin of the wanted kind is left to win.
    Skins::Skin* target = hero ? static_cast<Skins::Skin*>(Repo().FindCharacterSkin("Ronin"))
                               : static_cast<Skins::Skin*>(Repo().FindWeaponSkin("Ember"));
    for (Skins::Skin* s : Repo().Skins())
      if (s != target) Service().AddSkinInProfile(s);
    // Taken away again after the loop: the first pass adds Ember to the profile as one of the
    // others, so in the second pass it would be owned and could not be the prize.
    Service().RemoveSkin(target->Name);
    OpenRoomNow(1);
    ASSERT_EQ(room->SkinReward, target);
    Tap(7);
    EXPECT_TRUE(Service().IsSkinInProfile(target));
    if (hero)
      EXPECT_EQ(Service().CurrentCharacterSkin(), target);
    else
      EXPECT_EQ(Service().CurrentWeaponSkin(), target);
    EXPECT_EQ(AfterRewardShown(), hero ? "新的 角色 解锁!" : "新的 武器 解锁!");
    Skins::SkinShopUI& shop = *Skins::SkinShopUI::Instance;
    Skins::SkinCellUI* selected = hero ? static_cast<Skins::SkinCellUI*>(shop.SelectedHeroCell())
                                       : static_cast<Skins::SkinCellUI*>(shop.SelectedWeaponCell());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->skin(), target) << "the shop selects the won skin";
    Skins::AfterSkinRewardUI::Instance->HidePanel();
    const Skins::SkinData* record = nullptr;
    for (const auto& d : Repo().records().Skins)
      if (d.Name == target->Name) record = &d;
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->Available && record->Skipped);
    room->SetActivePanel(false);
    tw->Step();
  }
}

TEST_F(ChestRoomTest, WithEverySkinOwnedThePrizeIsTheCoinAndTheSkinOpeningPays500) {
  Build({PlanWithSkinAt(0, 1)});
  OwnEverySkin();
  OpenRoomNow(2);
  EXPECT_EQ(room->SkinReward, nullptr);
  EXPECT_EQ(room->bestPrizeImage->sprite(), room->coinSprite);
  Tap(0);
  int first = CoinsShown(0);
  Tap(1);
  EXPECT_EQ(CoinsShown(1), 500);
  EXPECT_EQ(Profile().SoftCoins(), first + 500);
  EXPECT_EQ(room->ChestWithCoinsOpenNumber, 1) << "the 500 takes no authored amount";
  EXPECT_EQ(AfterRewardShown(), "");
}

TEST_F(ChestRoomTest, TheVideoButtonFollowsKeysChestsOpenedAndTheVideosResult) {
  Build();
  OpenRoomNow(1);
  // Sets the count directly instead of opening eight chests; the tap then brings it to 9, the
  // room's full number of chests.
  ChestOpenningUI::ChestNumber(8);
  Tap(0);  // eight chests were open: the last key spent, the video is not offered again
  EXPECT_EQ(ChestOpenningUI::ChestNumber(), 9);
  EXPECT_FALSE(Shown(room->adsGetKeysButton.Get()));
  EXPECT_TRUE(Shown(room->closePanelButton.Get()));

  ChestOpenningUI::ChestNumber(3);
  // The count was written by hand, so this call brings the button in line with it. With no keys
  // left and three chests open the video is on offer.
  room->UpdateAdsGetKeysPanelState();
  ASSERT_TRUE(Shown(room->adsGetKeysButton.Get()));
  videoSucceeds = false;  // closed early or failed: nothing
  room->adsGetKeysButton->Press();
  // Well beyond the 0.1 s after which a finished video delivers its keys, so a late grant would be
  // seen.
  tw->StepSeconds(0.5);
  EXPECT_EQ(Profile().KeysCount(), 0);
  EXPECT_TRUE(Shown(room->closePanelButton.Get()));
}

TEST_F(ChestRoomTest, LeavingHandsOnToTheNewSkinPanelWhenItHasASkin) {
  Build();
  OpenRoomNow(0);
  newSkin = true;
  room->SetActivePanel(false);
  EXPECT_EQ(newSkinDelays, std::vector<float>{0.0f});
  EXPECT_TRUE(Pause::IsPause()) << "the new-skin panel keeps the game paused";
  EXPECT_EQ(unpausedTime, 0);
  EXPECT_FALSE(room->parent->activeSelf());

  // Opening again closes every chest and re-draws the prize.
  OpenRoomNow(1);
  Tap(2);
  ASSERT_TRUE(Chest(2).IsOpened());
  room->SetActivePanel(false);
  OpenRoomNow(1);
  EXPECT_FALSE(Chest(2).IsOpened());
  // The open state is held both by the chest's component and by the IronChest behind it, so both
  // must be reset.
  EXPECT_FALSE(Chest(2).IronChest()->IsOpened);
  EXPECT_TRUE(Shown(Chest(2).image.Get()));
  EXPECT_FALSE(Shown(Chest(2).openedStatePanel.Get()));
}

TEST_F(ChestRoomTest, LeavingLoadsTheNextStageButAfterTheLastStageLeavesTheNextLevelToTheLevel) {
  Build();
  Templates::Register("Room Test Stage", [](SceneObject& root) { root.AddComponent<Stage>(); });
  // Three places with the same template; only their number matters here, compared with
  // CurrStageNumber to tell whether a stage is left.
  level->stages = {{"Room Test Stage"}, {"Room Test Stage"}, {"Room Test Stage"}};
  Stage* played = Templates::Instantiate("Room Test Stage")->GetComponent<Stage>();
  level->CurrentStage = played;

  level->CurrStageNumber = 1;  // after the first stage
  OpenRoomNow(0);
  room->SetActivePanel(false);
  tw->Step(2);
  ASSERT_TRUE(level->CurrentStage);
  EXPECT_NE(level->CurrentStage.Get(), played) << "the next stage is placed";
  played = level->CurrentStage.Get();

  level->CurrStageNumber = 3;  // the level's last stage is done: its own pass loads the next scene
  OpenRoomNow(0);
  room->SetActivePanel(false);
  tw->Step(2);
  EXPECT_EQ(level->CurrentStage.Get(), played) << "no stage past the last is asked for";
  EXPECT_FALSE(Pause::IsPause());
  Templates::Unregister("Room Test Stage");
}

TEST(ChestRoomSettings, ContentFaultsNameTheirField) {
  const struct {
    std::string json;
    std::string error;
  } broken[] = {
      {R"({"coins":[1,2,3]})",
       "r.json: $.coins: a room pays coins up to 8 times and needs as many amounts"},
      {R"({"coins":[1,2,3,4,5,6,7,0]})",
       "r.json: $.coins[7]: a chest pays a positive number of coins"},
      {R"({"coins":[1,2,3,4,5,6,7,8],"chests":12})",
       "r.json: $.chests: a room holds 1 to 9 chests"},
      {R"({"coins":[1,2,3,4,5,6,7,8],"chests":2,"plans":[{"room":0,"rewards":["Coins","Gem"]}]})",
       "r.json: $.plans[0].rewards[1]: a reward is \"Coins\" or \"Skin\""},
      {R"({"coins":[1,2,3,4,5,6,7,8],"chests":3,"plans":[{"room":0,"rewards":["Coins","Skin"]}]})",
       "r.json: $.plans[0].rewards: a plan needs a reward for every chest of the room"},
  };
  // Each case breaks one field and keeps the fields named before it valid, so the message must
  // point to that field. The name given to Parse becomes its prefix.
  for (const auto& b : broken) {
    try {
      ParseChestRoomSettings(ContentDocument::Parse(b.json, "r.json").Root());
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()), b.error);
    }
  }
  ChestRoomSettings shipped = LoadShippedChestRoomSettings();
  EXPECT_GE(shipped.Coins.size(), 8u);
  EXPECT_EQ(shipped.ChestCount, 9);
}

}  // namespace
