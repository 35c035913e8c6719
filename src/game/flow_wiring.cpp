/*
 * Fills the level flow's hook slots with small lambdas that forward to the economy, skin, service,
 * narrative and enemy modules. ConnectFlowHooks hands each group of slots to its own helper, and a
 * module left out of the build has its block compiled away. The lambdas look up their singletons
 * when they are called, not when they are connected, so wiring can run before those objects exist.
 * Where an instance is missing, the value hooks fall back to zero, false or null.
 */
#include "src/game/flow_wiring.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "src/game/flow_hooks.h"
#include "src/game/game_handler.h"

#if DR_HAS_GAME_ECONOMY
#include "src/economy/chest.h"
#include "src/economy/chest_items.h"
#include "src/economy/player_profile.h"
#endif
#if DR_HAS_GAME_SKINS
#include "src/skins/skin_repository.h"
#include "src/skins/skin_service.h"
#endif
#if DR_HAS_GAME_SERVICES
#include "src/services/analytics_manager.h"
#include "src/services/qz_sdk.h"
#endif
#if DR_HAS_GAME_NARRATIVE
#include "src/game/base_level.h"
#include "src/narrative/dialogue.h"
#include "src/narrative/dialogue_data.h"
#include "src/narrative/dialogue_ui.h"
#endif
#if DR_HAS_GAME_ENEMIES
#include "src/enemies/breakable.h"
#endif

using namespace engine;

namespace {

// Sig is deduced from the slot, so fn must be callable with that slot's signature. Testing
// Connected first is what lets an earlier binding win.
template <class Sig, class F>
void Fill(Hook<Sig>& hook, F fn) {
  if (!hook.Connected()) hook.Connect(std::move(fn));
}

// T may be an interface that does not derive from Component, hence the dynamic cast; an object
// that is not a component is dropped. Without a current world the list is empty.
template <class T>
std::vector<Ref<Component>> AllOfType() {
  std::vector<Ref<Component>> out;
  if (!World::HasCurrent()) return out;
  for (T* t : FindObjectsOfType<T>())
    if (auto* c = dynamic_cast<Component*>(t)) out.emplace_back(c);
  return out;
}

#if DR_HAS_GAME_ECONOMY
void ConnectEconomy(LevelFlowHooks::Economy& h) {
  Fill(h.CreatePlayerProfile, [] { return std::make_shared<PlayerProfile>(); });
  Fill(h.KeysCount, [] {
    GameHandler* gh = GameHandler::Singleton().Get();
    return gh && gh->PlayerProfile ? static_cast<int>(gh->PlayerProfile->KeysCount()) : 0;
  });
  Fill(h.CollectChests, [] { return AllOfType<Game::Chests::Chest>(); });
  Fill(h.DestroyChestItems, [] {
    if (!World::HasCurrent()) return;
    // Destroys the whole game object that carries the item, not just the component.
    for (auto* item : FindObjectsOfType<Game::Chests::ChestItem>()) Destroy(&item->gameObject());
  });
}
#endif

#if DR_HAS_GAME_SKINS
void ConnectSkins(LevelFlowHooks::Skins& h) {
  // The return type is spelled out because nullptr and the make_shared result would otherwise
  // deduce different types.
  Fill(h.CreateSkinService, []() -> std::shared_ptr<Skins::ISkinService> {
    Skins::SkinRepository* repo = Skins::SkinRepository::Instance.Get();
    if (!repo) return nullptr;
    return std::make_shared<Skins::PlayerSkinService>(*repo);
  });
  Fill(h.SkinStage2, [] {
    Skins::SkinRepository* repo = Skins::SkinRepository::Instance.Get();
    return repo ? static_cast<int>(repo->SkinStage2()) : 0;
  });
  Fill(h.HasSkinForOpen, [](int level, int stage) {
    Skins::SkinRepository* repo = Skins::SkinRepository::Instance.Get();
    return repo && repo->GetSkinForOpen(level, stage) != nullptr;
  });
}
#endif

#if DR_HAS_GAME_SERVICES
void ConnectServices(LevelFlowHooks& h) {
  // The report is unpacked into positional arguments, so their order must follow the manager's
  // parameter list.
  Fill(h.analytics.Event_LevelFinish, [](const LevelFinishReport& r) {
    if (AnalyticsManager* a = AnalyticsManager::Instance.Get())
      a->Event_LevelFinish(r.result, r.numLevel, r.numStage, r.location, r.config, r.aliveEnemies, r.health,
                           r.time, r.loseCountHp, r.pickHp);
  });
  Fill(h.video.ShowVideo, [](std::function<void(bool)> done) {
    // Only SUCC counts as a watched video; any other state reaches done as false. The callback
    // holds its own copy of done, so it may outlive this call.
    QZ::Sdk::showVideo([done](QZ::AdState state) { done(state == QZ::AdState::SUCC); });
  });
}
#endif

#if DR_HAS_GAME_NARRATIVE
void ConnectNarrative(LevelFlowHooks::Narrative& h) {
  Fill(h.StageDialogueCount, [] {
    return static_cast<int>(Narrative::DialogueDataController::GetInstance().Data().StagesDialogueData.size());
  });
  // Gives the index of the first matching entry, or -1. With entries for (level 1, stage 0) and
  // (level 1, stage 2), asking for (1, 2) gives 1.
  Fill(h.FindStageDialogue, [](int level, int stage) {
    const auto& entries = Narrative::DialogueDataController::GetInstance().Data().StagesDialogueData;
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].Level == level && entries[i].Stage == stage) return static_cast<int>(i);
    return -1;
  });
  Fill(h.StartBossArrival, [](BaseLevel& level, int entry) { level.StartBossArrival(entry); });
  // The dialogue's skip controls act on the exchange the level is showing.
  Narrative::DialogueUI::SetCurrentDialogueSource([]() -> Narrative::Dialogue* {
    // Looked up on each query, so a change of handler or level needs no rewiring.
    GameHandler* gh = GameHandler::Singleton().Get();
    BaseLevel* level = gh ? gh->Level() : nullptr;
    return level ? level->CurrentDialogue.Get() : nullptr;
  });
}
#endif

}  // namespace

void ConnectFlowHooks(LevelFlowHooks& hooks) {
#if DR_HAS_GAME_ECONOMY
  ConnectEconomy(hooks.economy);
#endif
#if DR_HAS_GAME_SKINS
  ConnectSkins(hooks.skins);
#endif
#if DR_HAS_GAME_SERVICES
  // Takes the whole struct because it fills slots in two groups, analytics and video.
  ConnectServices(hooks);
#endif
#if DR_HAS_GAME_NARRATIVE
  ConnectNarrative(hooks.narrative);
#endif
#if DR_HAS_GAME_ENEMIES
  Fill(hooks.enemies.CollectBreakables, [] { return AllOfType<Game::IBreakable>(); });
#endif
  (void)hooks;
}
