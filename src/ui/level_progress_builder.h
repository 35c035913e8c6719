#pragma once
// The level progress bar as the level scene holds it: its authored boss icons
// (content/level_progress.json) and the level looks of the build, and the bar built from them.

#include <string>
#include <vector>

#include "src/game/base_level.h"

namespace engine {
class ContentNode;
class SceneObject;
}  // namespace engine

namespace Game::UI {

class LevelProgressUI;

struct BossIconDef {
  std::string boss;    // the boss template's name
  std::string sprite;  // its picture in the art atlas
};

struct LevelProgressSettings {
  std::vector<BossIconDef> bossIcons;  // at least two: the first two also stand for bosses to come
  std::vector<::LevelParams> levels;   // the level looks, by "PrevStageLevelIdx"
};

// Throws engine::ContentError naming the file and field of a fault.
LevelProgressSettings ParseLevelProgressSettings(const engine::ContentNode& root);
LevelProgressSettings LoadShippedLevelProgressSettings();

// Builds the bar across the top of `parent` (the menu panel, whose showing it follows), or
// on a canvas of its own when `parent` is null. The menu redraws it through
// the level context (progressBar).
LevelProgressUI* BuildLevelProgressUI(const LevelProgressSettings& settings,
                                      engine::SceneObject* parent);

}  // namespace Game::UI
