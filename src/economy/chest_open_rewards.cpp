/*
 * Builds the nine-entry reward plan of a chest room and keeps one per room number, so a later
 * lookup returns the first plan without new random draws.
 */
#include "src/economy/chest_open_rewards.h"

#include <algorithm>

#include "engine/core/random.h"

namespace Game::Chests {

ChestOpenNumberRewards MakeChestOpenNumberRewards(int32_t openNumber, float chance, int pick) {
  ChestOpenNumberRewards plan{
      .ChestOpenNumber = openNumber,
      .RewardTypes = std::vector<ChestRewardType>(9, ChestRewardType::Coins)};
  int first = chance <= 0.2f ? 3 : 6;
  // The clamp keeps the index within 3..8. A chance of 0.5 with pick 1 gives 6 + 1 = 7, the eighth
  // chest opened.
  plan.RewardTypes[static_cast<size_t>(first + std::clamp(pick, 0, 2))] = ChestRewardType::Skin;
  return plan;
}

ChestOpenNumberRewards& FindOrMakeChestOpenNumberRewards(std::vector<ChestOpenNumberRewards>& plans,
                                                         int32_t openNumber) {
  for (ChestOpenNumberRewards& p : plans)
    if (p.ChestOpenNumber == openNumber) return p;
  float chance = engine::Random::Value();
  int pick = engine::Random::Range(0, 3);
  plans.push_back(MakeChestOpenNumberRewards(openNumber, chance, pick));
  // The reference holds only until plans grows again.
  return plans.back();
}

}  // namespace Game::Chests
