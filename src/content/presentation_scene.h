#pragma once
// The level scene's presentation: the colour schemes wired to the level controller, the
// level's fog, the ninja's landing dust for the level's scheme, and the exit arrow.

#include "engine/core/math.h"

class Player;

namespace engine {
class ContentNode;
}

namespace content {

struct LevelSceneDef;

// The exit arrow as content/exit_arrow.json authors it. The arrow grows from 80 units to
// StartSize as the ninja nears the exit, so StartSize is at least 80.
struct ExitArrowDef {
  float StartSize = 150;
  float radius = 190;  // how far from the screen's middle the arrow circles
  engine::Color colour = engine::Color::FromHex(0xffd25a);
};

// Throws engine::ContentError naming the file and path of a bad value.
ExitArrowDef ParseExitArrow(const engine::ContentNode& root);
ExitArrowDef LoadShippedExitArrow();
// Reads and keeps the shipped arrow for the level scenes built later.
void LoadExitArrow();

void BuildLevelPresentation(const LevelSceneDef& def, Player& player);

}  // namespace content
