#pragma once
// Stage templates from content/stages/*.json: a room of level geometry (floor, ceiling,
// walls and platforms on "Map"), the two elevators, the boss's place, wooden chests,
// window glass, doors and the enemies with their patrol and flight points. Each file registers one
// template under its "name".

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class ContentNode;
}

namespace content {

struct BlockDef {
  engine::Vec2 at{0};  // centre
  engine::Vec2 size{1};
};

// An enemy placed in a room: the template, where its feet stand, and its patrol points (a
// ninja) or flight points (a flying soldier).
struct EnemyMarker {
  std::string name;
  engine::Vec2 at{0};
  std::vector<engine::Vec2> points;
};

struct StageDef {
  std::string name;           // "Location N" or "Location_p_N"
  engine::Vec2 size{24, 12};  // inner width (centred on x = 0) and height (floor at y = 0)
  float depth = 6;
  // The camera's height range (the stage's hegihtStage): the camera never shows below the
  // first or above the second. Authored below the floor, so that what stands on the floor
  // is seen whole, clear of the screen's bottom edge; [0, size.y] when not given.
  std::optional<engine::Vec2> heightRange;
  engine::Vec2 HeightRange() const { return heightRange.value_or(engine::Vec2(0, size.y)); }
  std::vector<BlockDef> blocks;
  engine::Vec2 start{-9, 0};
  engine::Vec2 end{9, 0};
  engine::Vec2 boss{6, 0};
  // Where the boss meets the ninja before riding off: short of the end elevator by default.
  std::optional<engine::Vec2> narrativeBoss;
  engine::Vec2 NarrativePlace() const {
    return narrativeBoss.value_or(end - engine::Vec2(3.2f, 0));
  }
  std::vector<engine::Vec2> chests;
  std::vector<BlockDef> glass;
  std::vector<BlockDef> doors;
  std::vector<EnemyMarker> enemies;
  engine::Color wall = engine::Color::FromHex(0x3a3f4b);
  engine::Color floor = engine::Color::FromHex(0x2a2d35);
  engine::Color block = engine::Color::FromHex(0x545b6b);
  // The elevator rides: the start cabin's rise and the walk off it (seconds, taken in
  // steps of 0.02 s that each last at least a frame, so about 1.6 times longer at 60 Hz), the pause
  // before the end cabin leaves (seconds) and its speed (units per second).
  float startRide = 0.6f;
  float startWalk = 0.3f;
  float endDelay = 0.25f;
  float endLiftSpeed = 6.0f;
};

// Throws engine::ContentError naming the file and path of a bad or misplaced value (an
// enemy template must be registered before the stages that place it).
StageDef ParseStage(const engine::ContentNode& root);
// Registers every stage under `dir` (content/stages by default); returns the names.
std::vector<std::string> RegisterStageTemplates(const std::filesystem::path& dir = {});
void RegisterStageTemplate(const StageDef& def);

}  // namespace content
