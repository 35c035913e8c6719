#pragma once
// A simulated body. It moves its object (and the colliders on it and below it) after
// every physics step; code that moves the object's transform teleports the body there.
// Velocities are world-space, angular velocity in radians per second. A kinematic body is
// moved only by code (its transform, MovePosition/MoveRotation) but pushes dynamic ones.
//
// Forces, impulses and velocity changes accumulate and are applied at the next physics
// step, so `velocity()` read right after AddForce is still the old value. Frozen axes
// (constraints) are world axes: velocity along them is dropped, and a frozen position or
// the whole rotation is held exactly where it was.

#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace engine {

namespace physics_detail {
struct BodySlot;
}
class PhysicsWorld;

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool on);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c);
  // Whether the body collides at all (queries still see its colliders).
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool on);

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                          ForceMode mode = ForceMode::Force);
  // Velocity of the body at a world point (linear plus the angular part).
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;

  // The body's pose; setting it teleports (same as moving the transform).
  Vec3 position() const;
  void SetPosition(const Vec3& p);
  Quat rotation() const;
  void SetRotation(const Quat& q);
  // Moves the body to the pose during the next step: a kinematic body sweeps there and
  // pushes what it meets; a dynamic one is teleported.
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);

  // Inertia derived from the colliders and the mass, in the body's local frame.
  Vec3 inertiaTensor() const;
  Vec3 worldCenterOfMass() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::BodySlot;
  void Touch();  // tells the world a setting changed

  physics_detail::BodySlot* slot_ = nullptr;  // owned by the physics world
  PhysicsWorld* world_ = nullptr;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool detectCollisions_ = true;
  RigidbodyConstraints constraints_ = kFreezeNone;
  // Kept here so values set before the body joins a world are not lost.
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};
};

}  // namespace engine
