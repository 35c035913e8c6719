/*
 * Implements the physics classes without any simulation or collision detection. Setters store
 * their value and getters hand it back, poses go straight to the object's transform, and forces
 * are dropped. Queries find nothing, and a step only advances a counter. The one piece of state
 * shared between objects is the pointer to the current world, which the world's constructor and
 * destructor maintain.
 */
#include "engine/physics/physics.h"

#include "engine/scene/scene_object.h"

namespace engine {

namespace physics_detail {
struct ColliderSlot {};
// rigidbody.h only forward-declares this type and holds a pointer to it. Nothing here assigns that
// pointer, so a body's `slot_` stays null.
struct BodySlot {};
struct JointSlot {};
}  // namespace physics_detail

// Empty, but it must be complete before the constructor and destructor below, because the owning
// pointer creates and deletes it there.
struct PhysicsWorld::Impl {};

// Points on the faces count as inside; a NaN coordinate fails its comparisons and counts as
// outside.
bool Bounds::Contains(const Vec3& p) const {
  Vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}
// Boxes meet when, on each axis, their centres are no farther apart than the sum of their extents.
// Centres 3 apart with extents 1 and 2 touch and count; 3.1 apart they do not.
bool Bounds::Intersects(const Bounds& o) const {
  Vec3 d = glm::abs(center - o.center), e = extents + o.extents;
  return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}
Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }
Transform* TriggerEvent::transform() const { return gameObject ? &gameObject->transform() : nullptr; }
// Null when there is no collider, so a hit that was never filled in can be asked without a crash.
SceneObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

Collider::~Collider() = default;
void Collider::SetIsTrigger(bool t) { isTrigger_ = t; }
void Collider::SetFriction(float f) { friction_ = f; }
void Collider::SetBounciness(float b) { bounciness_ = b; }
// Looked up on every call and not cached, so the answer follows changes in the hierarchy.
Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }
int Collider::layer() const { return gameObject().layer(); }
// A box of zero size at the object's position, whatever the collider's shape.
Bounds Collider::bounds() const { return {transform().position(), Vec3(0)}; }
Vec3 Collider::ClosestPoint(const Vec3& p) const { return p; }
void Collider::OnEnable() {}
void Collider::OnDisable() {}
void Collider::OnDestroy() {}
void Collider::MarkShapeDirty() {}
// The radius as stored, with no scale from the transform.
float CapsuleCollider::worldRadius() const { return radius_; }
float CapsuleCollider::worldHeight() const { return height_; }
// Both ends coincide, so a capsule query built from them takes the sphere form.
void CapsuleCollider::WorldEndPoints(Vec3& a, Vec3& b) const { a = b = transform().position(); }
float SphereCollider::worldRadius() const { return radius_; }

Rigidbody::~Rigidbody() = default;
// This and the setters below store what they get, without range checks and without calling
// Touch().
void Rigidbody::SetMass(float m) { mass_ = m; }
void Rigidbody::SetDrag(float d) { drag_ = d; }
void Rigidbody::SetAngularDrag(float d) { angularDrag_ = d; }
void Rigidbody::SetUseGravity(bool on) { useGravity_ = on; }
void Rigidbody::SetIsKinematic(bool on) { isKinematic_ = on; }
void Rigidbody::SetConstraints(RigidbodyConstraints c) { constraints_ = c; }
void Rigidbody::SetDetectCollisions(bool on) { detectCollisions_ = on; }
Vec3 Rigidbody::velocity() const { return velocity_; }
void Rigidbody::SetVelocity(const Vec3& v) { velocity_ = v; }
Vec3 Rigidbody::angularVelocity() const { return angularVelocity_; }
void Rigidbody::SetAngularVelocity(const Vec3& w) { angularVelocity_ = w; }
// Nothing is accumulated, so velocity() changes only through SetVelocity, even after Simulate.
void Rigidbody::AddForce(const Vec3&, ForceMode) {}
void Rigidbody::AddRelativeForce(const Vec3&, ForceMode) {}
void Rigidbody::AddTorque(const Vec3&, ForceMode) {}
void Rigidbody::AddForceAtPosition(const Vec3&, const Vec3&, ForceMode) {}
Vec3 Rigidbody::GetPointVelocity(const Vec3&) const { return velocity_; }
Vec3 Rigidbody::position() const { return transform().position(); }
void Rigidbody::SetPosition(const Vec3& p) { transform().SetPosition(p); }
Quat Rigidbody::rotation() const { return transform().rotation(); }
void Rigidbody::SetRotation(const Quat& q) { transform().SetRotation(q); }
// Takes effect at once and not during the next step, for kinematic and dynamic bodies alike.
void Rigidbody::MovePosition(const Vec3& p) { SetPosition(p); }
void Rigidbody::MoveRotation(const Quat& q) { SetRotation(q); }
// Independent of mass and colliders, and never zero, so callers can divide by it.
Vec3 Rigidbody::inertiaTensor() const { return Vec3(1); }
Vec3 Rigidbody::worldCenterOfMass() const { return position(); }
void Rigidbody::OnEnable() {}
void Rigidbody::OnDisable() {}
void Rigidbody::OnDestroy() {}
void Rigidbody::Touch() {}

CharacterJoint::~CharacterJoint() = default;
void CharacterJoint::Rebuild() {}
void CharacterJoint::OnEnable() {}
void CharacterJoint::OnDisable() {}
void CharacterJoint::OnDestroy() {}

namespace {
// Not owned; null while there is no current world.
PhysicsWorld* g_world = nullptr;
}
// The newest world becomes the current one, replacing any earlier one.
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { g_world = this; }
// Clears the pointer only if it is still its own. With A created before B, destroying A leaves B
// current; destroying B leaves null even if A lives on.
PhysicsWorld::~PhysicsWorld() { if (g_world == this) g_world = nullptr; }
PhysicsWorld* PhysicsWorld::Current() { return g_world; }
void PhysicsWorld::SetGravity(const Vec3& g) { gravity_ = g; }
void PhysicsWorld::IgnoreLayerCollision(int, int, bool) {}
bool PhysicsWorld::GetIgnoreLayerCollision(int, int) const { return false; }
// All layers, in agreement with GetIgnoreLayerCollision, which reports no pair as ignored.
LayerMask PhysicsWorld::CollisionMask(int) const { return Layers::kAll; }
void PhysicsWorld::IgnoreCollision(Collider*, Collider*, bool) {}
bool PhysicsWorld::GetIgnoreCollision(const Collider*, const Collider*) const { return false; }
// The time step is not used; even a step of 0 counts.
void PhysicsWorld::Simulate(float) { ++stepCount_; }
void PhysicsWorld::SyncTransforms() {}
// `hit` is left untouched, so callers must check the result before reading it.
bool PhysicsWorld::Raycast(const Vec3&, const Vec3&, RaycastHit*, float, LayerMask, QueryTriggerInteraction,
                           const SceneObject*) { return false; }
std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3&, const Vec3&, float, LayerMask, QueryTriggerInteraction,
                                                 const SceneObject*) { return {}; }
std::vector<Collider*> PhysicsWorld::OverlapCapsule(const Vec3&, const Vec3&, float, LayerMask,
                                                    QueryTriggerInteraction, const SceneObject*, bool) { return {}; }
bool PhysicsWorld::CapsuleCast(const Vec3&, const Vec3&, float, const Vec3&, RaycastHit*, float, LayerMask,
                               QueryTriggerInteraction, const SceneObject*) { return false; }
std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3&, const Vec3&, const Quat&, LayerMask,
                                                QueryTriggerInteraction, const SceneObject*) { return {}; }
int PhysicsWorld::colliderCount() const { return 0; }
int PhysicsWorld::bodyCount() const { return 0; }

}  // namespace engine
