#pragma once
// Spins its object at a constant rate around its own axes, in scaled time.

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

class Rotation : public engine::Component {
 public:
  engine::Vec3 RotationVec{0};  // degrees per second

  void Update() override { transform().Rotate(RotationVec * engine::Time::deltaTime()); }
};
