/*
 * Runs the content of a stage's wooden chests. When a stage is set up, it listens to each
 * breakable chest and starts the delayed key placement; a smashed chest then arrives in OnBreak,
 * which may add a heart, opens the chest and credits what came out. Two counters limit hearts: a
 * stored one for the level, cleared on completion, and one in memory, cleared at each stage.
 */
#include "src/economy/stage_chest_controller.h"

#include "engine/core/random.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/world.h"

#include "src/economy/chest_items.h"
#include "src/economy/key.h"
#include "src/economy/player_profile.h"
#include "src/economy/wood_chest.h"
#include "src/player/player.h"
#include "src/stage/event_game.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"

namespace Game::Chests {

using engine::Prefs;
using engine::Ref;

int StageChestController::DroppedHeartsAmount() const {
  return Prefs::GetInt(DroppedHeartsAmountKey, 0);
}

void StageChestController::DroppedHeartsAmount(int value) {
  Prefs::SetInt(DroppedHeartsAmountKey, value);
  Prefs::Save();
}

void StageChestController::OnCreate() {
  Instance = this;
  stageInited_ =
      EventManager::OnStageInited.Add([self = Ref<StageChestController>(this)](Stage* stage) {
        if (StageChestController* c = self.Get()) c->OnStageInited(stage);
      });
  SubscribeLevel();
}

void StageChestController::Start() { SubscribeLevel(); }

// Called from both OnCreate and Start: whichever first finds a level subscribes, and the later
// call returns at once.
void StageChestController::SubscribeLevel() {
  if (levelSubscribed_) return;
  LevelView* level = StageContext::Of().Level();
  if (!level) return;
  // Held as a component reference so that OnDestroy can tell whether the level still exists before
  // removing the connection from it.
  levelSubscribed_ = dynamic_cast<engine::Component*>(level);
  levelComplete_ = level->LevelComplete.Add([self = Ref<StageChestController>(this)](bool skip) {
    if (StageChestController* c = self.Get()) c->OnLevelComplete(skip);
  });
}

void StageChestController::OnDestroy() {
  EventManager::OnStageInited.Remove(stageInited_);
  if (auto* level = dynamic_cast<LevelView*>(levelSubscribed_.Get()))
    level->LevelComplete.Remove(levelComplete_);
  if (Instance.Get() == this) Instance = {};
}

void StageChestController::OnLevelComplete(bool) { DroppedHeartsAmount(0); }

void StageChestController::OnStageInited(Stage* stage) {
  // Only the stage's count restarts; the stored level count carries on across stages.
  droppedHeartsAmountOnStage_ = 0;
  for (const auto& c : stage->Chests) {
    auto* breakable = dynamic_cast<Game::IBreakable*>(c.Get());
    if (!breakable) continue;
    breakable->OnBreak().Add([self = Ref<StageChestController>(this)](Game::IBreakable* b) {
      // The chest's signal may outlive this controller, so the handler goes through a reference
      // and does nothing once the controller is gone.
      if (StageChestController* ctl = self.Get()) ctl->OnBreak(b);
    });
  }
  StartRoutine(PlaceKey(stage));
}

// Takes a reference because the stage may be destroyed during the wait; it is resolved only
// afterwards.
engine::Routine StageChestController::PlaceKey(Ref<Stage> stageRef) {
  co_await engine::Seconds{0.5f};
  Stage* stage = stageRef.Get();
  if (!stage) co_return;
  // A chest smashed before the key is placed is skipped: a key hidden in it could never be
  // found.
  std::vector<Chest*> empty;
  for (const auto& c : stage->Chests)
    if (auto* chest = dynamic_cast<Chest*>(c.Get()); chest && !chest->HasItem() && !chest->IsOpened)
      empty.push_back(chest);
  if (empty.empty()) co_return;
  Chest* chosen =
      empty[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(empty.size())))];
  chosen->Put(KeyChestItemTemplate);
}

void StageChestController::OnBreak(Game::IBreakable* breakable) {
  auto* chest = dynamic_cast<WoodChest*>(breakable);
  if (!chest) return;
  const StageContext& context = StageContext::Of();
  ::Player* player = context.ThePlayer();
  LevelView* level = context.Level();

  // The heart must go in before Open, which releases whatever the chest holds. A chest with the
  // key already has an item, so a heart never replaces the key.
  if (!chest->HasItem() && player && level &&
      DroppedHeartsAmount() < HeartsSettings.HeartsAmountOnLevel &&
      player->Health() < player->MaxHealth) {
    const HeartsOnStageParams* params = HeartsSettings.ForStage(level->CurrStageNumber);
    // The random draw comes last and happens only when every other condition allows a heart. A
    // stage without an entry gives none.
    if (params && droppedHeartsAmountOnStage_ < params->HeartsAmount &&
        engine::Random::Value() <= params->Chance)
      chest->Put(HeartChestItemTemplate);
  }

  ChestItem* item = chest->Open();
  if (!item) return;
  if (auto* keyItem = dynamic_cast<KeyChestItem*>(item)) {
    // The profile refuses values above 3, so a key found while holding three leaves the count at
    // 3.
    if (::PlayerProfile* profile = context.Profile()) profile->KeysCount(profile->KeysCount() + 1);
    if (::Key* key = keyItem->Key.Get()) key->Disappearance();
  } else if (dynamic_cast<HeartChestItem*>(item)) {
    // Counted only once a heart has really come out, so a failed copy does not use up the limits.
    DroppedHeartsAmount(DroppedHeartsAmount() + 1);
    ++droppedHeartsAmountOnStage_;
  }
}

}  // namespace Game::Chests
