#pragma once
// The level scene's presentation: the colour schemes wired to the level controller, the
// level's fog, the ninja's landing dust for the level's scheme, and the exit arrow.

class Player;

namespace content {

struct LevelSceneDef;

void BuildLevelPresentation(const LevelSceneDef& def, Player& player);

}  // namespace content
