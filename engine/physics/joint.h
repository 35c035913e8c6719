#pragma once
// A ball-and-socket joint with twist and swing limits, linking the body on this object to
// `connectedBody` (or to the world when that is null): what holds a ragdoll's bones
// together. Set the fields before the object is created, or call Rebuild() afterwards.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"

namespace engine {

namespace physics_detail {
struct JointSlot;
}
class PhysicsWorld;
class Rigidbody;

class CharacterJoint : public Component {
 public:
  ~CharacterJoint() override;

  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0};                // in this object's local space
  Vec3 axis{1, 0, 0};            // twist axis, local
  Vec3 swingAxis{0, 1, 0};       // local
  float lowTwistLimit = -20;     // degrees
  float highTwistLimit = 70;     // degrees
  float swing1Limit = 40;        // degrees, around swingAxis
  float swing2Limit = 40;        // degrees, around axis x swingAxis
  bool enableCollision = false;  // whether the two linked bodies collide with each other

  // Re-creates the joint from the fields (after changing them on a live joint).
  void Rebuild();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  physics_detail::JointSlot* slot_ = nullptr;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
