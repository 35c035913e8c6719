#pragma once
// Connects the level flow's calls into the economy: the coin-and-key profile the game
// handler makes, the key count the completion events read, the stage's chests, and the
// clearing of chest items between stages.

namespace Game::Chests {

void ConnectEconomyFlowHooks();

}  // namespace Game::Chests
