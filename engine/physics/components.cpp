// The physics components' own side: settings, derived geometry (bounds, end points,
// closest points) and their registration with the world.

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_glue.h"

namespace engine {

// ---- records -------------------------------------------------------------------------

Transform* Collision::transform() const {
  // The handle is resolved on each call, so callers must expect null when the object can no longer
  // be reached.
  SceneObject* o = gameObject.Get();
  return o ? &o->transform() : nullptr;
}

Transform* TriggerEvent::transform() const {
  SceneObject* o = gameObject.Get();
  return o ? &o->transform() : nullptr;
}

SceneObject* RaycastHit::gameObject() const {
  Collider* c = collider.Get();
  return c ? &c->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
  Collider* c = collider.Get();
  return c ? &c->transform() : nullptr;
}

// ---- Collider ------------------------------------------------------------------------

namespace {

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// The casts rely on each concrete class returning its own Kind. A new Kind needs a case here, or
// its centre falls back to the local origin.
Vec3 ColliderCentre(const Collider& c) {
  switch (c.kind()) {
    case Collider::Kind::Box:
      return static_cast<const BoxCollider&>(c).center();
    case Collider::Kind::Capsule:
      return static_cast<const CapsuleCollider&>(c).center();
    case Collider::Kind::Sphere:
      return static_cast<const SphereCollider&>(c).center();
  }
  return Vec3(0);
}

// Scale is applied before rotation because the centre is in local units. With centre (0,1,0),
// scale (1,2,1), no rotation and position (5,0,0) the result is (5,2,0).
Vec3 WorldCentre(const Collider& c) {
  const Transform& t = c.transform();
  return t.position() + t.rotation() * (ColliderCentre(c) * t.lossyScale());
}

Vec3 ClosestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
  Vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  // Start and end coincide when a capsule is no longer than its two caps; returning early avoids
  // dividing by zero.
  if (len2 <= 0) return a;
  // The projection is clamped to the segment: for a=(0,0,0), b=(0,2,0), p=(1,3,0) it is 6/4 = 1.5,
  // cut to 1, which gives b.
  return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
}

}  // namespace

Collider::~Collider() {
  if (world_) world_->impl_->RemoveCollider(this);
}

// Raises the world's flag but not the slot's shapeDirty, unlike the setters that go through
// MarkShapeDirty().
void Collider::SetIsTrigger(bool trigger) {
  isTrigger_ = trigger;
  if (world_) world_->impl_->dirty = true;
}

void Collider::SetFriction(float f) {
  friction_ = std::max(f, 0.0f);
  MarkShapeDirty();
}

void Collider::SetBounciness(float b) {
  bounciness_ = std::clamp(b, 0.0f, 1.0f);
  MarkShapeDirty();
}

// Without a slot the setters just store their value. With one, both flags are raised: the slot's
// tells which shape changed, the world's that something did. A non-null slot_ must imply a
// non-null world_.
void Collider::MarkShapeDirty() {
  if (!slot_) return;
  slot_->shapeDirty = true;
  world_->impl_->dirty = true;
}

Rigidbody* Collider::attachedRigidbody() const {
  // Once attachment is resolved the slot's answer is final, and a null body there means static.
  // Before that, the hierarchy is searched upwards from this object, skipping bodies that are
  // disabled or inactive.
  if (slot_ && slot_->attached) return slot_->body ? slot_->body->rb : nullptr;
  for (const SceneObject* o = &gameObject(); o; o = o->parent())
    for (auto* rb : o->GetComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

int Collider::layer() const { return gameObject().layer(); }

Bounds Collider::bounds() const {
  if (!isActiveAndEnabled()) return {transform().position(), Vec3(0)};
  switch (kind()) {
    case Kind::Box: {
      auto& box = static_cast<const BoxCollider&>(*this);
      // The absolute value keeps extents positive under mirrored scale: size 2 at scale -3 gives a
      // half size of 3.
      Vec3 half = glm::abs(box.size() * transform().lossyScale()) * 0.5f;
      glm::mat3 r = glm::mat3_cast(transform().rotation());
      Vec3 ext(0);
      // Each rotated box axis adds its absolute share to the world extents. Half sizes (2,1,1)
      // turned 90 degrees about z become (1,2,1).
      for (int i = 0; i < 3; ++i) ext += glm::abs(r[i]) * half[i];
      return {WorldCentre(*this), ext};
    }
    case Kind::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(*this);
      Vec3 a, b;
      cap.WorldEndPoints(a, b);
      // The box around the axis segment is grown by the radius. An unscaled, unrotated default
      // capsule has ends at y = ±0.5 from its centre, so its extents are (0.5,1,0.5).
      return {(a + b) * 0.5f, glm::abs(b - a) * 0.5f + Vec3(cap.worldRadius())};
    }
    case Kind::Sphere: {
      auto& s = static_cast<const SphereCollider&>(*this);
      return {WorldCentre(*this), Vec3(s.worldRadius())};
    }
  }
  return {};
}

Vec3 Collider::ClosestPoint(const Vec3& p) const {
  switch (kind()) {
    case Kind::Box: {
      auto& box = static_cast<const BoxCollider&>(*this);
      Vec3 half = glm::abs(box.size() * transform().lossyScale()) * 0.5f;
      Quat q = transform().rotation();
      Vec3 c = WorldCentre(*this);
      // Undoing the rotation lets the box be clamped per axis; a point inside is unchanged by the
      // clamp and comes back as itself, up to rounding.
      Vec3 local = glm::inverse(q) * (p - c);
      return c + q * glm::clamp(local, -half, half);
    }
    case Kind::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(*this);
      Vec3 a, b;
      cap.WorldEndPoints(a, b);
      Vec3 q = ClosestOnSegment(a, b, p);
      float r = cap.worldRadius();
      // Testing the distance first returns inner points as they are, and with a non-negative
      // radius keeps a zero vector out of Normalized().
      return glm::length(p - q) <= r ? p : q + Normalized(p - q) * r;
    }
    case Kind::Sphere: {
      auto& s = static_cast<const SphereCollider&>(*this);
      Vec3 c = WorldCentre(*this);
      float r = s.worldRadius();
      return glm::length(p - c) <= r ? p : c + Normalized(p - c) * r;
    }
  }
  return p;
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->impl_->AddCollider(this);
}

// Goes through the stored world_ rather than Current(), so the collider leaves the world it
// belongs to even if another is installed by now.
void Collider::OnDisable() {
  if (world_) world_->impl_->RemoveCollider(this);
}

void Collider::OnDestroy() {
  if (world_) world_->impl_->RemoveCollider(this);
}

// The larger scale across the axis wins, so the section stays round. Along y with radius 0.5 and
// scale (2,5,3) this is 1.5.
float CapsuleCollider::worldRadius() const {
  Vec3 s = transform().lossyScale();
  float k = direction_ == kAxisX   ? MaxAbs(s.y, s.z)
            : direction_ == kAxisZ ? MaxAbs(s.x, s.y)
                                   : MaxAbs(s.x, s.z);
  return radius_ * k;
}

// The floor of two radii keeps the caps from overlapping: a default capsule at scale (4,1,1) has
// radius 2, so its height is 4, not 2.
float CapsuleCollider::worldHeight() const {
  Vec3 s = transform().lossyScale();
  return std::max(height_ * std::fabs(s[direction_]), 2 * worldRadius());
}

void CapsuleCollider::WorldEndPoints(Vec3& a, Vec3& b) const {
  Vec3 axis(0);
  axis[direction_] = 1;
  Vec3 dir = transform().rotation() * axis;
  // Distance from the centre to each cap centre. The floor in worldHeight() keeps it from going
  // negative; it is 0 when the capsule has shrunk to a sphere.
  float half = worldHeight() * 0.5f - worldRadius();
  Vec3 c = WorldCentre(*this);
  a = c - dir * half;
  b = c + dir * half;
}

// A sphere can't be stretched, so the largest axis counts: radius 0.5 at scale (1,-3,2) gives 1.5.
float SphereCollider::worldRadius() const {
  Vec3 s = glm::abs(transform().lossyScale());
  return radius_ * std::max({s.x, s.y, s.z});
}

// ---- Rigidbody -----------------------------------------------------------------------

Rigidbody::~Rigidbody() {
  if (world_) world_->impl_->RemoveBody(this);
}

// Settings are kept in the component and merely flagged here, so several changes in a row cost no
// more than raising the same flags.
void Rigidbody::Touch() {
  if (!slot_) return;
  slot_->settingsDirty = true;
  world_->impl_->dirty = true;
}

void Rigidbody::SetMass(float mass) {
  // Bullet treats a mass of zero as a static body, so the mass is held just above it.
  mass_ = std::max(mass, 1e-7f);
  Touch();
}

void Rigidbody::SetDrag(float drag) {
  drag_ = std::max(drag, 0.0f);
  Touch();
}

void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(drag, 0.0f);
  Touch();
}

void Rigidbody::SetUseGravity(bool on) {
  useGravity_ = on;
  Touch();
}

void Rigidbody::SetIsKinematic(bool on) {
  // Without this return, repeating SetIsKinematic(true) would wipe velocities set since the first
  // call.
  if (on == isKinematic_) return;
  isKinematic_ = on;
  // A body handed back to the simulation starts at rest unless told otherwise.
  if (on) velocity_ = angularVelocity_ = Vec3(0);
  Touch();
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  constraints_ = c;
  Touch();
}

void Rigidbody::SetDetectCollisions(bool on) {
  detectCollisions_ = on;
  Touch();
}

Vec3 Rigidbody::velocity() const { return velocity_; }
// Velocities are plain fields of the component: neither setter raises a dirty flag or needs a
// slot.
void Rigidbody::SetVelocity(const Vec3& v) { velocity_ = v; }
Vec3 Rigidbody::angularVelocity() const { return angularVelocity_; }
void Rigidbody::SetAngularVelocity(const Vec3& w) { angularVelocity_ = w; }

// Calls add up in the slot, one sum per mode. They are dropped for a kinematic body or one without
// a slot, not saved for later.
void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
  if (!slot_ || isKinematic_) return;
  switch (mode) {
    case ForceMode::Force:
      slot_->force += f;
      break;
    case ForceMode::Acceleration:
      slot_->acceleration += f;
      break;
    case ForceMode::Impulse:
      slot_->impulse += f;
      break;
    case ForceMode::VelocityChange:
      slot_->velocityChange += f;
      break;
  }
}

void Rigidbody::AddRelativeForce(const Vec3& localForce, ForceMode mode) {
  AddForce(transform().rotation() * localForce, mode);
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
  if (!slot_ || isKinematic_) return;
  switch (mode) {
    case ForceMode::Force:
      slot_->torque += t;
      break;
    case ForceMode::Acceleration:
      slot_->angularAcceleration += t;
      break;
    case ForceMode::Impulse:
      slot_->angularImpulse += t;
      break;
    case ForceMode::VelocityChange:
      slot_->angularVelocityChange += t;
      break;
  }
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  AddForce(force, mode);
  // The lever arm crossed with the force gives the torque: a force (0,10,0) applied 1 unit along x
  // from the centre adds (0,0,10).
  AddTorque(glm::cross(worldPoint - worldCenterOfMass(), force), mode);
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
  // Spin adds to the linear part: at rest but turning at (0,0,2), a point 1 unit along x moves at
  // (0,2,0).
  return velocity_ + glm::cross(angularVelocity_, worldPoint - worldCenterOfMass());
}

Vec3 Rigidbody::position() const { return transform().position(); }
void Rigidbody::SetPosition(const Vec3& p) { transform().SetPosition(p); }
Quat Rigidbody::rotation() const { return transform().rotation(); }
void Rigidbody::SetRotation(const Quat& q) { transform().SetRotation(q); }

// With a slot the target is just recorded, and a later call replaces it; the flag is needed
// because any vector, zero included, is a valid target. Without a slot the transform is set at
// once.
void Rigidbody::MovePosition(const Vec3& p) {
  if (!slot_) {
    SetPosition(p);
    return;
  }
  slot_->movePosition = p;
  slot_->movePositionSet = true;
}

void Rigidbody::MoveRotation(const Quat& q) {
  if (!slot_) {
    SetRotation(q);
    return;
  }
  slot_->moveRotation = glm::normalize(q);
  slot_->moveRotationSet = true;
}

Vec3 Rigidbody::inertiaTensor() const {
  if (!slot_) return Vec3(0);
  Vec3 inv = FromBt(slot_->body->getInvInertiaDiagLocal());
  // Bullet stores inverses, where 0 stands for an axis that can't be turned; it is reported as 0
  // rather than divided by. An inverse of 0.25 gives 4.
  return {inv.x > 0 ? 1 / inv.x : 0, inv.y > 0 ? 1 / inv.y : 0, inv.z > 0 ? 1 / inv.z : 0};
}

// Taken as the object's origin, whatever the offsets of its colliders. Torque from
// AddForceAtPosition() and GetPointVelocity() both measure from here.
Vec3 Rigidbody::worldCenterOfMass() const { return transform().position(); }

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->impl_->AddBody(this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->impl_->RemoveBody(this);
}

void Rigidbody::OnDestroy() {
  if (world_) world_->impl_->RemoveBody(this);
}

// ---- CharacterJoint ------------------------------------------------------------------

CharacterJoint::~CharacterJoint() {
  if (world_) world_->impl_->RemoveJoint(this);
}

// Marks the joint without re-creating it during this call. Without a slot there is nothing to
// mark, and the fields simply keep their values.
void CharacterJoint::Rebuild() {
  if (!slot_) return;
  slot_->dirty = true;
  world_->impl_->dirty = true;
}

void CharacterJoint::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->impl_->AddJoint(this);
}

void CharacterJoint::OnDisable() {
  if (world_) world_->impl_->RemoveJoint(this);
}

void CharacterJoint::OnDestroy() {
  if (world_) world_->impl_->RemoveJoint(this);
}

}  // namespace engine
