/*
 * Adapters that let the level flow reach the profile, skins, chest items, analytics, videos and
 * stage dialogues through three interfaces. BindLevelContext hands an instance of each to the
 * shared LevelContext, which owns it. The adapters hold no state: each call looks up the current
 * singleton or data, so an adapter bound once keeps working when those objects are replaced. The
 * lookups that can come back empty are checked, and a missing object yields zero, false, null or
 * no action.
 */
#include "src/content/level_bindings.h"

#include <memory>

#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/economy/chest_items.h"
#include "src/economy/player_profile.h"
#include "src/game/base_level.h"
#include "src/game/boss_arrival.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/narrative/dialogue.h"
#include "src/narrative/dialogue_data.h"
#include "src/narrative/dialogue_ui.h"
#include "src/services/analytics_manager.h"
#include "src/services/qz_sdk.h"
#include "src/skins/skin_repository.h"
#include "src/skins/skin_service.h"

namespace content {

namespace {

class RunStores final : public IRunStores {
 public:
  std::shared_ptr<PlayerProfile> CreatePlayerProfile() override {
    return std::make_shared<PlayerProfile>(engine::Prefs::Store());
  }
  int KeysCount() const override {
    GameHandler* gh = GameHandler::Singleton().Get();
    // The handler can exist before its profile is set, so both are tested; either one missing
    // counts as zero keys.
    return gh && gh->PlayerProfile ? static_cast<int>(gh->PlayerProfile->KeysCount()) : 0;
  }
  void DestroyChestItems() override {
    // Destroys the whole object of each item, not just its ChestItem component, so its look and
    // colliders go too.
    for (auto* item : engine::FindObjectsOfType<Game::Chests::ChestItem>())
      engine::Destroy(&item->gameObject());
  }
  std::shared_ptr<Skins::ISkinService> CreateSkinService() override {
    Skins::SkinRepository* repo = Skins::SkinRepository::Instance.Get();
    // Callers must be ready for null: without a repository there is no skin service.
    if (!repo) return nullptr;
    return std::make_shared<Skins::PlayerSkinService>(*repo);
  }
  int SkinStage2() const override {
    Skins::SkinRepository* repo = Skins::SkinRepository::Instance.Get();
    return repo ? static_cast<int>(repo->SkinStage2()) : 0;
  }
  bool HasSkinForOpen(int level, int stage) const override {
    Skins::SkinRepository* repo = Skins::SkinRepository::Instance.Get();
    return repo && repo->GetSkinForOpen(level, stage) != nullptr;
  }
};

class LevelServices final : public ILevelServices {
 public:
  void Event_LevelFinish(const LevelFinishReport& r) override {
    if (AnalyticsManager* a = AnalyticsManager::Instance.Get())
      a->Event_LevelFinish(r.result, r.numLevel, r.numStage, r.location, r.config, r.aliveEnemies,
                           r.health, r.time, r.loseCountHp, r.pickHp);
  }
  void ShowVideo(std::function<void(bool)> done) override {
    // Collapses the ad's state to a flag: SUCC gives true, any other reported state false. The
    // callback is captured by copy because it may run after this call returns.
    QZ::Sdk::showVideo([done](QZ::AdState state) { done(state == QZ::AdState::SUCC); });
  }
};

class StageDialogues final : public IStageDialogues {
 public:
  int StageDialogueCount() const override {
    return static_cast<int>(
        Narrative::DialogueDataController::GetInstance().Data().StagesDialogueData.size());
  }
  int FindStageDialogue(int level, int stage) const override {
    const auto& entries =
        Narrative::DialogueDataController::GetInstance().Data().StagesDialogueData;
    // The first match wins: with entries (1,2), (1,3), (1,3), asking for level 1, stage 3 gives
    // index 1. No match gives -1, so check before indexing.
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].Level == level && entries[i].Stage == stage) return static_cast<int>(i);
    return -1;
  }
  void StartBossArrival(BaseLevel& level, int entry) override {
    // A level without a BossArrival component ignores the request.
    if (auto* arrival = level.GetComponent<BossArrival>()) arrival->Begin(level, entry);
  }
};

}  // namespace

std::unique_ptr<IStageDialogues> MakeStageDialogues() { return std::make_unique<StageDialogues>(); }
std::unique_ptr<ILevelServices> MakeLevelServices() { return std::make_unique<LevelServices>(); }

void BindLevelContext() {
  LevelContext& context = LevelContext::Of();
  if (!context.stores.IsBound()) context.stores.Own(std::make_unique<RunStores>());
  if (!context.services.IsBound()) context.services.Own(MakeLevelServices());
  if (!context.dialogues.IsBound()) context.dialogues.Own(MakeStageDialogues());
  // The dialogue's skip controls act on the exchange the level is showing.
  Narrative::DialogueUI::SetCurrentDialogueSource([]() -> Narrative::Dialogue* {
    // Looked up anew at each call, so no pointer to a level outlives its scene; null means no
    // exchange is showing.
    GameHandler* gh = GameHandler::Singleton().Get();
    BaseLevel* level = gh ? gh->Level() : nullptr;
    return level ? level->CurrentDialogue.Get() : nullptr;
  });
}

}  // namespace content
