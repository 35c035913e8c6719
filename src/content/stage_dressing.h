#pragma once
// The dressing of a room that the colour schemes recolour beyond its walls and floor: the
// stripes along the back wall, lit windows, the soft smoke in front of the background
// (which keeps its own material) and the twinkling stars ("StarBlink") that only the
// "Japan3ColorScheme" leaves on.

#include "src/content/stage_template.h"

namespace engine {
class SceneObject;
}
class Stage;

namespace content {

void DressStage(engine::SceneObject& root, Stage& stage, const StageDef& def);

}  // namespace content
