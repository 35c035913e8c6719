#pragma once
// Collision shapes as components. A collider belongs to the nearest Rigidbody on its
// object or an ancestor (it moves with that body); without one it is static and follows
// its transform when code moves it. Its layer is its object's layer. A trigger collider
// does not push anything: it reports OnTriggerEnter/Exit instead of collisions.
// Shape sizes are given in the object's local units and scaled by its lossy scale.

#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace engine {

namespace physics_detail {
struct ColliderSlot;
}
class PhysicsWorld;

class Collider : public Component {
 public:
  Collider() = default;
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // Surface response; combined with the other collider's by averaging (friction) and
  // taking the larger (bounciness).
  float friction() const { return friction_; }
  void SetFriction(float f);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float b);

  // The body this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  int layer() const;
  // World-space axis-aligned bounds; a disabled collider reports empty bounds at its
  // object's position.
  Bounds bounds() const;
  // The point of this collider nearest to `p` (p itself when inside).
  Vec3 ClosestPoint(const Vec3& p) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  enum class Kind { Box, Capsule, Sphere };
  virtual Kind kind() const = 0;

 protected:
  void MarkShapeDirty();

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::ColliderSlot;
  physics_detail::ColliderSlot* slot_ = nullptr;  // owned by the physics world
  PhysicsWorld* world_ = nullptr;
  bool isTrigger_ = false;
  float friction_ = 0.6f;
  float bounciness_ = 0;
};

class BoxCollider : public Collider {
 public:
  Kind kind() const override { return Kind::Box; }
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& c) {
    center_ = c;
    MarkShapeDirty();
  }
  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& s) {
    size_ = s;
    MarkShapeDirty();
  }

 private:
  Vec3 center_{0};
  Vec3 size_{1};
};

// A capsule along one local axis (`direction`: 0 = x, 1 = y, 2 = z). `height` is the
// whole length, caps included; it is never less than 2 x radius in effect.
class CapsuleCollider : public Collider {
 public:
  static constexpr int kAxisX = 0, kAxisY = 1, kAxisZ = 2;

  Kind kind() const override { return Kind::Capsule; }
  // As stored on the shape, not scaled.
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& c) {
    center_ = c;
    MarkShapeDirty();
  }
  float radius() const { return radius_; }
  void SetRadius(float r) {
    radius_ = r;
    MarkShapeDirty();
  }
  float height() const { return height_; }
  void SetHeight(float h) {
    height_ = h;
    MarkShapeDirty();
  }
  int direction() const { return direction_; }
  void SetDirection(int axis) {
    direction_ = axis < 0 || axis > 2 ? 1 : axis;
    MarkShapeDirty();
  }

  // World-space values, with the object's scale applied.
  float worldRadius() const;
  float worldHeight() const;
  // Centres of the two cap spheres in world space (bottom/first, top/second along the axis).
  void WorldEndPoints(Vec3& a, Vec3& b) const;

 private:
  Vec3 center_{0};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = kAxisY;
};

class SphereCollider : public Collider {
 public:
  Kind kind() const override { return Kind::Sphere; }
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& c) {
    center_ = c;
    MarkShapeDirty();
  }
  float radius() const { return radius_; }
  void SetRadius(float r) {
    radius_ = r;
    MarkShapeDirty();
  }
  float worldRadius() const;

 private:
  Vec3 center_{0};
  float radius_ = 0.5f;
};

}  // namespace engine
