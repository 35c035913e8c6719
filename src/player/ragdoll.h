#pragma once
// The bone bodies of a character. Animated (kinematic) until the character dies or is
// knocked down; then physical, starting from the body's motion or an impulse.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

class Ragdoll : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;
  engine::Ref<engine::SceneObject> Spine2;
  engine::Ref<engine::SceneObject> Spine2IK;
  engine::Ref<engine::SceneObject> Hips;
  std::vector<engine::Ref<engine::SceneObject>> objects;

  void AddForce(const engine::Vec3& force);
  void SetForceRigidbody(const engine::Rigidbody& rb);
  void ZeroVelocity();
  // Puts every present bone object on layer number `mask`.
  void SetMask(int mask);
  bool IsPhysical() const { return physical_; }

  void OnCreate() override;
  void FixedUpdate() override;

 private:
  void SetKinematic(bool on);
  bool physical_ = false;
};
