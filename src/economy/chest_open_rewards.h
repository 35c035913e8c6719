#pragma once
// What each opening of an iron chest gives in one visit of the chest room: entry k is the
// reward of the (k+1)-th chest opened, whichever chest the player taps. Plans are authored
// per room number; a room without one gets a generated plan, kept for the rest of the run.

#include <cstdint>
#include <vector>

#include "src/economy/chest_items.h"

namespace Game::Chests {

struct ChestOpenNumberRewards {
  int32_t ChestOpenNumber = 0;  // the room number the plan is for
  std::vector<ChestRewardType> RewardTypes;
};

// Nine openings, all coins but one skin: at position 3, 4 or 5 when `chance` (uniform in
// [0, 1]) is at most 0.2, otherwise at 6, 7 or 8; `pick` (0, 1 or 2) chooses within the three.
// The first three chests, opened with the keys that opened the room, always pay coins.
ChestOpenNumberRewards MakeChestOpenNumberRewards(int32_t openNumber, float chance, int pick);

// The one plan for `openNumber`, generated with the game's random numbers and appended
// when `plans` has none.
ChestOpenNumberRewards& FindOrMakeChestOpenNumberRewards(std::vector<ChestOpenNumberRewards>& plans,
                                                         int32_t openNumber);

}  // namespace Game::Chests
