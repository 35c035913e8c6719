#pragma once
// The two elevators of a stage template, drawn from the stage's start and end points: a
// cabin on a moving platform, the frame and sliding doors on the back wall, and the shaft
// that hides the cabin while it is away. The end elevator's shaft closes the air above the
// exit, so the stage's end point, up in that shaft, is reached only by riding.

#include "src/content/stage_template.h"

namespace engine {
class SceneObject;
}
class Stage;

namespace content {

// How far above the cabin floor the ninja's centre stands.
inline constexpr float kStandHeight = 1.0f;
// The lift the boss's exit ride makes; the end point lies that far above the standing ninja.
inline constexpr float kExitLift = 7.5f;

void BuildStageElevators(engine::SceneObject& root, Stage& stage, const StageDef& def);

}  // namespace content
