#pragma once
// Markers joined by straight lines in the development view; it does nothing in play.

#include <vector>

#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

class TrajectoryLine : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> points;
};
