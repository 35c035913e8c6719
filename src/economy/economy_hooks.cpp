/*
 * Supplies the economy's answers to the level flow through its hooks, so the flow needs no chest
 * or profile types. Nothing is looked up while connecting; the handler, the chests and the items
 * are searched for on each call.
 */
#include "src/economy/economy_hooks.h"

#include <memory>

#include "engine/scene/world.h"
#include "src/economy/chest.h"
#include "src/economy/player_profile.h"
#include "src/game/flow_hooks.h"
#include "src/game/game_handler.h"

namespace Game::Chests {

void ConnectEconomyFlowHooks() {
  LevelFlowHooks::Economy& e = FlowHooks().economy;
  e.CreatePlayerProfile.Connect([] { return std::make_shared<PlayerProfile>(); });
  e.KeysCount.Connect([] {
    GameHandler* game = GameHandler::Singleton().Get();
    // Reads as no keys while there is no handler or profile.
    return game && game->PlayerProfile ? game->PlayerProfile->KeysCount() : 0;
  });
  e.CollectChests.Connect([] {
    std::vector<engine::Ref<engine::Component>> out;
    // Searching by the base class finds wooden and iron chests alike.
    for (Chest* c : engine::FindObjectsOfType<Chest>()) out.push_back(c);
    return out;
  });
  e.DestroyChestItems.Connect([] {
    for (ChestItem* item : engine::FindObjectsOfType<ChestItem>()) engine::Destroy(&item->gameObject());
  });
}

}  // namespace Game::Chests
