#pragma once
// The ground probe at a character's feet: a short capsule overlap against level geometry.

#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"

class GroundDetect : public engine::Component {
 public:
  // How far below the probe point the probe reaches.
  static constexpr float kDepth = 0.1f;

  engine::LayerMask mask = 0;
  // The probe's reference point; this component's own object when unset.
  engine::Ref<engine::SceneObject> point;
  float radius = 0.2f;

  bool CheckDetect() const;
  engine::LayerMask GetMask() const { return mask; }
};
