/*
 * Runs one visit to the chest room, from the shuffled payouts and the drawn prize to the hand-over
 * when it closes. SetActivePanel(true) prepares all of that before the panel appears; while it is
 * open, TakeCoinAmount deals out Coins in order and key changes refresh the controls.
 * SetActivePanel(false) passes on to the new-skin panel, or lifts the pause and may load the next
 * stage. The room and chest numbers live in the settings store and are saved on each write, so
 * they outlast the component, while the coin position and SkinReward belong to the visit.
 */
#include "src/ui/chest_openning_ui.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include "src/economy/player_profile.h"
#include "src/game/base_level.h"
#include "src/game/game_events.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/player/player_context.h"
#include "src/skins/skin_repository.h"
#include "src/skins/skin_service.h"
#include "src/ui/iron_chest_ui.h"
#include "src/ui/keys_coins_ui.h"

namespace Game::UI {

using engine::Prefs;

namespace {
// Accepts null, so a room built without one of its controls still works.
void SetShown(engine::Component* c, bool shown) {
  if (c) c->gameObject().SetActive(shown);
}
class ChestRoomBinding final : public IChestRoom {
 public:
  explicit ChestRoomBinding(ChestOpenningUI& ui) : ui_(ui) {}
  void SetChestNumber(int v) override { ChestOpenningUI::ChestNumber(v); }
  int OpenNumber() const override { return static_cast<int>(ChestOpenningUI::OpenNumber()); }
  void SetOpenNumber(int v) override { ChestOpenningUI::OpenNumber(v); }
  void SetChestRoomActiveWithDelay(bool active, float delay) override {
    ui_.SetActiveWithDelay(active, delay);
  }

 private:
  ChestOpenningUI& ui_;
};

}  // namespace

int32_t ChestOpenningUI::OpenNumber() { return Prefs::GetInt(OpenNumberKey, -1); }

void ChestOpenningUI::OpenNumber(int32_t value) {
  Prefs::SetInt(OpenNumberKey, value);
  Prefs::Save();
}

int32_t ChestOpenningUI::ChestNumber() { return Prefs::GetInt(ChestNumberKey, 0); }

void ChestOpenningUI::ChestNumber(int32_t value) {
  Prefs::SetInt(ChestNumberKey, value);
  Prefs::Save();
}

void ChestOpenningUI::OnCreate() {
  if (!engine::ClaimSingleInstance(this, Instance)) return;
  // A profile set before creation is kept; the game handler's is only the fallback.
  if (!profile)
    if (GameHandler* game = GameHandler::Singleton().Get()) profile = game->PlayerProfile;
  LevelContext::Of().chestRoom.Own(std::make_unique<ChestRoomBinding>(*this), this);
}

void ChestOpenningUI::SetActiveWithDelay(bool active, float delay) {
  StartRoutine(SetActivePanelWithDelayProcess(active, delay));
}

void ChestOpenningUI::Start() {
  // `subscribed` keeps Add and Remove paired: a second Start adds no second listener, and
  // OnDestroy removes only what was added.
  if (!profile || subscribed) return;
  profile->OnKeysCountChanged.Add(this, &ChestOpenningUI::OnKeysCountChanged);
  subscribed = true;
}

void ChestOpenningUI::OnDestroy() {
  if (profile && subscribed)
    profile->OnKeysCountChanged.Remove(this, &ChestOpenningUI::OnKeysCountChanged);
  subscribed = false;
  if (Instance.Get() == this) Instance = {};
}

void ChestOpenningUI::OnKeysCountChanged(int, int) { UpdateAdsGetKeysPanelState(); }

void ChestOpenningUI::ShuffleCoins() {
  // Each amount gets a random sort key and the amounts are sorted by them.
  std::vector<std::pair<uint64_t, int32_t>> keyed;
  for (int32_t amount : Coins) keyed.emplace_back(engine::Random::engine()(), amount);
  // Only the random keys are compared, never the amounts, so the size of a payout has no influence
  // on its place. Equal keys keep their former order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) Coins[i] = keyed[i].second;
}

void ChestOpenningUI::SetActivePanel(bool active) {
  LevelContext& h = LevelContext::Of();
  if (active) {
    ShuffleCoins();
    // Draws SkinReward, which the prize picture below reads, so it has to come first.
    GetSkinReward();
    // Sends TakeCoinAmount back to the first of the freshly shuffled amounts.
    ChestWithCoinsOpenNumber = 0;
    if (auto* image = bestPrizeImage.Get()) {
      // Falls back to the coin twice: when no skin was drawn, and when the drawn skin has no
      // picture.
      engine::ui::SpritePtr prize = SkinReward ? SkinPicture(*SkinReward) : coinSprite;
      image->SetSprite(prize ? prize : coinSprite);
      image->SetPreserveAspect(true);
    }
    Pause::SetPause();
    UpdateAdsGetKeysPanelState();
    for (const auto& chest : ironChestsUI)
      if (IronChestUI* c = chest.Get()) c->SetClosedState();
    if (auto* p = parent.Get()) p->SetActive(true);
    return;
  }
  // With a new skin waiting, this branch neither lifts the pause nor loads a stage; it only hands
  // over to that panel.
  if (h.newSkin->IsNewSkin()) {
    h.newSkin->ShowWithDelayIfSkin(0);
  } else {
    Pause::OffPause();
    PlayerContext::Of().slowMotion->UnpauseTimeControl();
    GameHandler* game = GameHandler::Singleton().Get();
    // For a level of 5 stages, CurrStageNumber 4 loads another stage and 5 does not.
    BaseLevel* level = game ? game->Level() : nullptr;
    // After the level's last stage there is no next stage here: the level's own pass loads
    // the next level's scene once the pause is lifted.
    if (level && level->CurrStageNumber < static_cast<int>(level->GetStages().size()))
      level->LoadNextStage(0);
  }
  if (auto* p = parent.Get()) p->SetActive(false);
}

void ChestOpenningUI::SetActivePanelWithDelay(bool active, float delay) {
  StartRoutine(SetActivePanelWithDelayProcess(active, delay));
}

engine::Routine ChestOpenningUI::SetActivePanelWithDelayProcess(bool active, float delay) {
  co_await engine::Seconds{delay};
  SetActivePanel(active);
}

Skins::Skin* ChestOpenningUI::GetSkinReward() {
  // Cleared first, so each early return leaves no prize from an earlier visit. Without a skin
  // service every skin in the repository counts as not owned.
  SkinReward = nullptr;
  Skins::SkinRepository* repo = Skins::SkinRepository::Instance.Get();
  GameHandler* game = GameHandler::Singleton().Get();
  Skins::ISkinService* service = game ? game->SkinService.get() : nullptr;
  if (!repo) return nullptr;
  std::vector<Skins::Skin*> notOwned;
  for (Skins::Skin* s : repo->Skins())
    if (!service || !service->IsSkinInProfile(s)) notOwned.push_back(s);
  if (notOwned.empty()) return nullptr;
  SkinReward =
      notOwned[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(notOwned.size())))];
  return SkinReward;
}

void ChestOpenningUI::UpdateAdsGetKeysPanelState() {
  // A missing profile counts as having no keys. With 0 keys and ChestNumber 3, both the leave and
  // the video button show; with ChestNumber 8 only the leave button does; with a key in hand
  // neither does.
  bool keys = profile && profile->KeysCount() != 0;
  SetShown(chooseBoxText.Get(), keys);
  SetShown(keysUI.Get(), keys);
  SetShown(closePanelButton.Get(), !keys);
  SetShown(adsGetKeysButton.Get(), !keys && ChestNumber() != 8);
}

void ChestOpenningUI::OnClickAdsGetKeys() {
  // The callbacks hold a handle rather than `this`, because the room may be destroyed while the
  // video plays. It is resolved again in the inner callback, which runs later still.
  engine::Handle self = handle();
  LevelContext::Of().services->ShowVideo([self](bool success) {
    auto* room = dynamic_cast<ChestOpenningUI*>(engine::Object::Resolve(self));
    if (!success || !room) return;
    room->ShowVideoCbk([self] {
      if (auto* r = dynamic_cast<ChestOpenningUI*>(engine::Object::Resolve(self)))
        r->AdsGetKeysRewardAction();
    });
  });
}

engine::RoutineHandle ChestOpenningUI::ShowVideoCbk(std::function<void()> action) {
  return StartRoutine(ShowVideoCbkProcess(std::move(action)));
}

engine::Routine ChestOpenningUI::ShowVideoCbkProcess(std::function<void()> action) {
  co_await engine::Seconds{0.1f};
  if (action) action();
}

void ChestOpenningUI::AdsGetKeysRewardAction() {
  if (profile) profile->KeysCount(PlayerProfile::MaxKeys);
}

Game::Chests::ChestOpenNumberRewards& ChestOpenningUI::CurrentRewards() {
  // The lookup may append to ChestOpenNumberRewards, and growing a vector moves its elements: do
  // not keep this reference across another call.
  return Game::Chests::FindOrMakeChestOpenNumberRewards(ChestOpenNumberRewards, OpenNumber());
}

int32_t ChestOpenningUI::TakeCoinAmount() {
  // With 8 amounts, counts 0 to 7 pay Coins[0] to Coins[7]. A ninth call finds i = 8, logs opening
  // 9 and pays 0. The count advances either way.
  size_t i = static_cast<size_t>(std::max(0, ChestWithCoinsOpenNumber));
  ++ChestWithCoinsOpenNumber;
  if (i < Coins.size()) return Coins[i];
  engine::Log::Error("chest room: coin opening ", i + 1, " has no amount (the room has ",
                     Coins.size(), ")");
  return 0;
}

}  // namespace Game::UI
