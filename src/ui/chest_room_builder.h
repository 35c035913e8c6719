#pragma once
// The chest room as the level scene holds it: its authored settings (content/chest_room.json)
// and the panel built from them.

#include <cstdint>
#include <vector>

#include "src/economy/chest_open_rewards.h"

namespace engine {
class ContentNode;
}

namespace Game::UI {

class ChestOpenningUI;

struct ChestRoomSettings {
  std::vector<int32_t> Coins;  // what the coin chests pay; at least one amount per coin opening
  int32_t ChestCount = 9;      // no more than a plan has positions
  std::vector<Game::Chests::ChestOpenNumberRewards> Plans;
};

// Throws engine::ContentError naming the file and field of a fault.
ChestRoomSettings ParseChestRoomSettings(const engine::ContentNode& root);
ChestRoomSettings LoadShippedChestRoomSettings();

// Builds the room on a canvas of its own, hidden until a completion opens it.
ChestOpenningUI* BuildChestRoom(const ChestRoomSettings& settings);

}  // namespace Game::UI
