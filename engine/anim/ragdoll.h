#pragma once
// The bone bodies of a character: one physics body per major bone of its rig, held
// together by joints. Kinematic while animated (the bodies follow the bones); physical once
// a hit or a death hands the figure to the simulation, when the bodies move the bones.
// Every physics step the bodies are kept inside the room's depth range.

#include <functional>
#include <vector>

#include "engine/anim/pose.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"

namespace engine {

class Rig;
class Rigidbody;
class SceneObject;
class Transform;

class Ragdoll : public Component {
 public:
  // The room's depth range (min z, max z), when there is a room; the game sets it once.
  // A ragdoll with its own range (SetDepthRange) uses that instead.
  static inline std::function<bool(float& minZ, float& maxZ)> DepthRange;

  // The bones that carry bodies, parents before children.
  static const std::vector<Bone>& BodyBones();

  // Adds a body, collider and joint to each body bone of `rig` (sized from its look), on
  // `layer`, kinematic. Collisions between the ragdoll's own parts are off.
  void Build(Rig& rig, int layer);
  // No collisions between the bones and the colliders of `root` that are not bones (the
  // character's own capsule and triggers): now, and again when the ragdoll is created, so
  // colliders a factory adds after building the ragdoll are covered too.
  void IgnoreCollisionsWith(SceneObject& root);

  // The bones' bodies and objects, in BodyBones order (the entries of destroyed bones read
  // as null).
  const std::vector<Ref<Rigidbody>>& rigidbodies() const { return rigidbodies_; }
  const std::vector<Ref<SceneObject>>& objects() const { return objects_; }
  // Bones that enemies read: the chest, the aiming pivot above it and the hips.
  Transform* Spine2() const;
  Transform* Spine2IK() const;
  Transform* Hips() const;
  Rig* rig() const;

  // Every body becomes physical and takes `force` as an impulse.
  void AddForce(const Vec3& force);
  // Every body becomes physical and takes the body's velocity and angular velocity.
  void SetForceRigidbody(const Rigidbody* rb);
  void ZeroVelocity();
  // Every present bone object goes on the layer with this number.
  void SetMask(int layer);
  void SetKinematic(bool kinematic);
  bool isKinematic() const { return kinematic_; }

  void SetDepthRange(float minZ, float maxZ);
  void ClearDepthRange() { ownRange_ = false; }

  void OnCreate() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  void ClampDepth();
  std::vector<Ref<Rigidbody>> rigidbodies_;
  std::vector<Ref<SceneObject>> objects_;
  Ref<Rig> rig_;
  Ref<SceneObject> ignoreRoot_;
  bool kinematic_ = true;
  bool ownRange_ = false;
  float minZ_ = 0, maxZ_ = 0;
};

}  // namespace engine
