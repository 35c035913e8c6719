/*
 * Turns the chest room's settings document into checked data, and that data into a hidden widget
 * tree. ParseChestRoomSettings rejects anything the room could not play through, such as too few
 * coin amounts or a plan shorter than the row of chests. BuildChestRoom then creates the canvas,
 * prize, keys, chests and exit buttons, and stores references to them in the ChestOpenningUI,
 * which drives them from then on. Nothing shows until that component activates the panel.
 */
#include "src/ui/chest_room_builder.h"

#include <string>

#include "engine/platform/content.h"
#include "engine/platform/strings.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include "src/economy/chest.h"
#include "src/ui/chest_openning_ui.h"
#include "src/ui/iron_chest_ui.h"
#include "src/ui/keys_coins_ui.h"
#include "src/ui/widget_kit.h"

namespace Game::UI {

using namespace engine;
using Game::Chests::ChestRewardType;

namespace {
// Over the game's panels, under the after-reward panel and the advert overlay.
constexpr int kChestRoomOrder = 40;
// A generated plan pays coins eight times: the amounts must cover that.
constexpr size_t kCoinOpeningsOfAPlan = 8;

const Color kGold = Color::FromHex(0xffd766);

// Matching is exact, including case. Nothing is returned after Fail, so this relies on Fail not
// coming back.
ChestRewardType ParseReward(const ContentNode& n) {
  std::string s = n.AsString();
  if (s == "Coins") return ChestRewardType::Coins;
  if (s == "Skin") return ChestRewardType::Skin;
  n.Fail("a reward is \"Coins\" or \"Skin\"");
}

// Builds one cell with its closed picture and, above it, an opened state that holds a coin view
// and a skin view. The chest component and its panel sit on the same object.
IronChestUI* BuildIronChest(SceneObject* grid, int index, Vec2 position) {
  SceneObject* o =
      Kit::Widget("IronChest" + std::to_string(index), grid, {0.5f, 0.5f}, position, {230, 185});
  auto* chest = o->AddComponent<Game::Chests::IronChest>();
  auto* panel = o->AddComponent<IronChestUI>();
  panel->closedSprite = Kit::Sprite("iron_chest_closed");
  panel->openedSprite = Kit::Sprite("iron_chest_open");
  // The whole cell takes the tap.
  auto* hit = o->AddComponent<ui::Image>();
  // Fully transparent: the image is there to give the button a surface to hit, not to be seen.
  hit->SetColor({1, 1, 1, 0});
  auto* button = o->AddComponent<ui::Button>();
  button->SetTransition(ui::Transition::None);
  // The click handler holds a Ref and checks it on each tap instead of keeping a raw pointer to
  // the panel.
  Ref<IronChestUI> self(panel);
  button->onClick.Add([self] {
    if (IronChestUI* p = self.Get()) p->OnClickChest();
  });

  SceneObject* closed = Kit::Widget("Closed", o, {0.5f, 0.5f}, {0, 0}, {210, 175});
  panel->image = Kit::Picture(closed, "iron_chest_closed");
  panel->image->SetPreserveAspect(true);

  // Parent of the glow, the open chest and both reward views, so hiding this one object hides them
  // all.
  SceneObject* opened = Kit::Stretched("OpenedState", o);
  auto* glow =
      Kit::Picture(Kit::Widget("Glow", opened, {0.5f, 0.5f}, {0, 16}, {250, 250}), "chest_glow");
  glow->SetPreserveAspect(true);
  Kit::Picture(Kit::Widget("Chest", opened, {0.5f, 0.5f}, {0, -4}, {210, 192}), "iron_chest_open")
      ->SetPreserveAspect(true);
  panel->openedStatePanel = opened;

  SceneObject* coins = Kit::Stretched("CoinsState", opened);
  // The amount sits on a dark badge so it reads over the chest's light.
  Kit::Picture(Kit::Widget("Badge", coins, {0.5f, 0.5f}, {0, 40}, {210, 78}), "stage_bar_long",
               Color::FromHex(0x1a1733, 0.92f));
  Kit::Picture(Kit::Widget("Coin", coins, {0.5f, 0.5f}, {-50, 40}, {68, 68}), "coin");
  auto* amount =
      Kit::Label(Kit::Widget("Amount", coins, {0.5f, 0.5f}, {28, 40}, {120, 70}), "0", 56, kGold);
  amount->SetAlignment(ui::TextAnchor::MiddleLeft);
  panel->coinsItemOpenedState = coins;
  panel->coinsItemText = amount;

  SceneObject* skin = Kit::Stretched("SkinState", opened);
  auto* picture =
      Kit::Picture(Kit::Widget("Skin", skin, {0.5f, 0.5f}, {0, 44}, {120, 120}), "prize_hero");
  picture->SetPreserveAspect(true);
  panel->skinItemOpenedState = skin;
  panel->skinItemImage = picture;

  // The two reward views are switched off separately as well, so activating the opened state alone
  // shows an open chest with no reward on it.
  opened->SetActive(false);
  coins->SetActive(false);
  skin->SetActive(false);
  // Handed over last, when all the widget references of the panel are set.
  panel->IronChest(chest);
  return panel;
}

KeysUI* BuildKeys(SceneObject* parent) {
  SceneObject* o = Kit::Widget("keysUI", parent, {0.5f, 1}, {360, -130}, {330, 100});
  auto* keys = o->AddComponent<KeysUI>();
  keys->updateStateDelay = 0;
  // Slots are centred at -110, 0 and 110. At 92 wide they reach 156 from the middle, inside the
  // 165 on each side of the 330 wide row.
  for (int i = 0; i < 3; ++i) {
    SceneObject* slotObj = Kit::Widget("Key" + std::to_string(i), o, {0.5f, 0.5f},
                                       {-110.0f + 110.0f * float(i), 0}, {92, 92});
    auto* slot = slotObj->AddComponent<KeyUI>();
    slot->noKeySprite = Kit::Sprite("key_slot");
    slot->keySprite = Kit::Sprite("key");
    slot->image = Kit::Picture(slotObj, "key_slot", {1, 1, 1, 0.3f});
    keys->keysUI.push_back(slot);
  }
  return keys;
}
}  // namespace

ChestRoomSettings ParseChestRoomSettings(const ContentNode& root) {
  ChestRoomSettings s;
  for (const ContentNode& c : root.Child("coins").Elements()) {
    int32_t amount = c.AsInt();
    // Zero and negative amounts are refused, so a coin chest cannot pay nothing or take coins
    // away.
    if (amount <= 0) c.Fail("a chest pays a positive number of coins");
    s.Coins.push_back(amount);
  }
  if (s.Coins.size() < kCoinOpeningsOfAPlan)
    root.Fail("coins", "a room pays coins up to " + std::to_string(kCoinOpeningsOfAPlan) +
                           " times and needs as many amounts");
  s.ChestCount = root.Int("chests", 9);
  // Nine is what the three by three layout in BuildChestRoom holds; a tenth chest would start a
  // fourth row outside the grid.
  if (s.ChestCount < 1 || s.ChestCount > 9) root.Fail("chests", "a room holds 1 to 9 chests");
  for (const ContentNode& p : root.Array("plans")) {
    Game::Chests::ChestOpenNumberRewards plan{.ChestOpenNumber = p.Int("room"), .RewardTypes = {}};
    // Counted over the whole plan, including rewards beyond the number of chests. With 8 amounts,
    // a plan of eight Coins and one Skin passes, and one of nine Coins fails.
    size_t coinOpenings = 0;
    for (const ContentNode& r : p.Child("rewards").Elements()) {
      plan.RewardTypes.push_back(ParseReward(r));
      if (plan.RewardTypes.back() == ChestRewardType::Coins) ++coinOpenings;
    }
    // A longer plan is accepted; only a shorter one would leave a chest without a reward.
    if (plan.RewardTypes.size() < static_cast<size_t>(s.ChestCount))
      p.Fail("rewards", "a plan needs a reward for every chest of the room");
    if (coinOpenings > s.Coins.size())
      p.Fail("rewards", "the plan pays coins more often than there are amounts");
    // Plans are looked up by room number, so a second one for the same number would be ambiguous.
    for (const auto& earlier : s.Plans)
      if (earlier.ChestOpenNumber == plan.ChestOpenNumber)
        p.Fail("room", "two plans for the same room");
    s.Plans.push_back(std::move(plan));
  }
  return s;
}

ChestRoomSettings LoadShippedChestRoomSettings() {
  return ParseChestRoomSettings(ContentDocument::Load(Content::File("chest_room.json")).Root());
}

ChestOpenningUI* BuildChestRoom(const ChestRoomSettings& settings) {
  Construction building;
  SceneObject* root = Kit::Canvas("ChestRoom", kChestRoomOrder);
  auto* room = root->AddComponent<ChestOpenningUI>();
  // The room gets its own copies: it shuffles Coins on each opening and may add plans, and
  // `settings` stays unchanged.
  room->Coins = settings.Coins;
  room->ChestOpenNumberRewards = settings.Plans;
  room->coinSprite = Kit::Sprite("coin");

  // The room component sits on the canvas root and only this child is switched on and off, so the
  // component's own object stays active while the room is closed.
  SceneObject* panel = Kit::Stretched("ChestRoomPanel", root);
  auto* backdrop = Kit::Picture(panel, "white", Color::FromHex(0x120f24, 0.96f));
  backdrop->SetRaycastTarget(true);  // nothing under the room takes a tap
  room->parent = panel;

  // The best prize, at the top before any chest is opened.
  SceneObject* prize = Kit::Widget("BestPrize", panel, {0.5f, 1}, {0, -130}, {200, 200});
  Kit::Picture(Kit::Widget("Glow", prize, {0.5f, 0.5f}, {0, 0}, {300, 300}), "chest_glow");
  Kit::Picture(Kit::Stretched("Frame", prize), "panel_frame", kGold);
  // The coin is only the starting picture; opening the room replaces it with the prize drawn for
  // that visit.
  auto* prizeImage =
      Kit::Picture(Kit::Widget("bestPrizeImage", prize, {0.5f, 0.5f}, {0, 0}, {150, 150}), "coin");
  prizeImage->SetPreserveAspect(true);
  room->bestPrizeImage = prizeImage;
  Kit::Label(Kit::Widget("BestPrizeText", panel, {0.5f, 1}, {-300, -130}, {320, 80}),
             engine::Strings::Get("chest.best_prize"), 64, kGold);

  room->keysUI = BuildKeys(panel);
  room->chooseBoxText =
      Kit::Label(Kit::Widget("chooseBoxText", panel, {0.5f, 1}, {0, -295}, {900, 64}),
                 engine::Strings::Get("chest.choose"), 50);

  SceneObject* grid = Kit::Widget("IronChests", panel, {0.5f, 0.5f}, {0, -110}, {780, 600});
  for (int i = 0; i < settings.ChestCount; ++i) {
    // Chests fill rows of three from the top left. Index 5 gives row 1, column 2 and so position
    // (270, 0); index 8 gives (270, -195). Cells are 230 by 185 on steps of 270 by 195, which
    // leaves gaps of 40 and 10. With 4 chests the last one stands alone at the left of the second
    // row.
    int row = i / 3, col = i % 3;
    room->ironChestsUI.push_back(
        BuildIronChest(grid, i, {-270.0f + 270.0f * float(col), 195.0f - 195.0f * float(row)}));
  }

  // The exits: three more keys for a video, or leave (each only when no key is left).
  auto* ads = Kit::TextButton("adsGetKeysButton", panel, {1, 0}, {-300, 130}, {460, 130},
                              "      +3", Color::FromHex(0x3a8f4a));
  Kit::Picture(Kit::Widget("Video", &ads->gameObject(), {0, 0.5f}, {90, 0}, {80, 80}),
               "video_badge");
  Kit::Picture(Kit::Widget("Key", &ads->gameObject(), {1, 0.5f}, {-80, 0}, {80, 80}), "key");
  auto* close = Kit::TextButton("closePanelButton", panel, {0, 0}, {300, 130}, {400, 130},
                                engine::Strings::Get("chest.leave"), Color::FromHex(0x8f3a3a));
  // Both handlers look the room up through this Ref at click time and do nothing once it is gone.
  Ref<ChestOpenningUI> self(room);
  ads->onClick.Add([self] {
    if (ChestOpenningUI* r = self.Get()) r->OnClickAdsGetKeys();
  });
  close->onClick.Add([self] {
    if (ChestOpenningUI* r = self.Get()) r->SetActivePanel(false);
  });
  // The room shows and hides the exits through these references; left unset, its key updates would
  // skip the buttons and both would stay visible.
  room->adsGetKeysButton = ads;
  room->closePanelButton = close;

  // Hidden only after everything is built. SetActivePanel(true) sets the prize, the exits and the
  // closed chests before it reveals the panel, so these starting states are not seen.
  panel->SetActive(false);
  return room;
}

}  // namespace Game::UI
