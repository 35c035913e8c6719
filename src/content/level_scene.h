#pragma once
// The game's scenes from content: content/build.json lists the scene files in build order
// (index 0 the start-up scene); a scene's name is its file name without ".scene". Level
// scenes ("LVL$comment$N") and the repeat scene (a name holding "REP") are built here in the
// order the game relies on: the game handler before the level controller, then the slow-
// motion controller, camera, player, chests and the on-screen displays.

#include <string>
#include <vector>

#include "engine/core/math.h"

#include "src/economy/hearts.h"

namespace engine {
class ContentNode;
class World;
}  // namespace engine

namespace content {

// One look and stage set of the repeat level.
struct LevelParamsDef {
  std::string menuBackground;
  engine::Color menuColor{};
  engine::Color fogColor = engine::Color::FromHex(0x1b1d26);
  std::string colorScheme;
  std::vector<std::string> stages;
};

struct LevelSceneDef {
  std::string name;
  // The repeat scene: its looks with their stage sets, and its bosses (at least two each).
  std::vector<LevelParamsDef> levelStages;
  std::vector<std::string> bosses;
  std::vector<std::string> stages;  // stage template names, in order
  std::string boss;                 // boss template, may be empty
  std::string colorScheme;
  std::string menuBackground;
  engine::Color menuColor{};
  engine::Color fogColor = engine::Color::FromHex(0x1b1d26);
  float BossAttackSpeed = 0;
  float bossFadeTime = 1;
  HeartsSettings hearts;
};

// Throws engine::ContentError naming the file and path of a fault.
LevelSceneDef ParseLevelScene(const engine::ContentNode& root, std::string sceneName);
// The scene's name from its path in the build list ("scenes/LVL$Roof$1.scene" -> "LVL$Roof$1").
std::string SceneNameFromPath(const std::string& path);

// Builds the level scene into the current world.
void BuildLevelScene(const LevelSceneDef& def);
// Builds the start-up scene: the object that opens the saved level.
void BuildStartScene();

// Registers the stage templates and the build list's scenes with `world`. Every file is read
// and checked first: a fault anywhere is thrown (as engine::ContentError) before any scene is
// registered, so the game never starts half-loaded.
void LoadGameContent(engine::World& world);

}  // namespace content
