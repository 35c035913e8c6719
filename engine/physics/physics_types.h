#pragma once
// Plain records of the physics world: bounds, contact points, collision and trigger
// records, query hits and the enums the bodies and queries take. No physics backend type
// appears here.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

// How AddForce and AddTorque change a body: Force and Acceleration act over the next
// physics step; Impulse and VelocityChange at once (all take effect at that step).
// Force and Impulse are divided by the mass; the other two ignore it.
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Per-axis locks of a body, in world axes. Combine with |.
enum RigidbodyConstraints : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) &
                                           static_cast<uint32_t>(kFreezeAll));
}

// Whether a query reports trigger colliders. UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// One point of a contact, seen from the body that receives the record.
struct ContactPoint {
  Vec3 point{0};         // world position, midway between the two surfaces
  Vec3 normal{0};        // unit, from the other shape towards this body
  float separation = 0;  // signed distance of the surfaces; <= 0 while penetrating
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

// A collision record, as OnCollisionEnter/Stay/Exit receive it. Everything about the
// other side is captured when the record is made, so an exit whose other object has been
// destroyed still says what it touched (its Refs then read as null).
struct Collision {
  Ref<Collider> collider;              // the other collider
  Ref<Rigidbody> rigidbody;            // the other collider's body, null if it has none
  Ref<SceneObject> gameObject;         // the other collider's object
  Ref<Collider> thisCollider;          // this side's collider
  int layer = 0;                       // the other object's layer when the record was made
  bool otherDestroyed = false;         // exit only: the other side no longer exists
  Vec3 relativeVelocity{0};            // other's velocity minus this body's velocity
  std::vector<ContactPoint> contacts;  // empty in an exit

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const {
    return contacts.at(static_cast<size_t>(index));
  }
  // The other object's transform; null once it is gone.
  Transform* transform() const;
};

// A trigger record, as OnTriggerEnter/Exit receive it.
struct TriggerEvent {
  Ref<Collider> collider;       // the other collider
  Ref<Rigidbody> rigidbody;     // the other collider's body, null if it has none
  Ref<SceneObject> gameObject;  // the other collider's object
  Ref<Collider> thisCollider;   // this side's collider (the trigger, or what entered it)
  int layer = 0;
  bool otherDestroyed = false;  // exit only: the other side no longer exists

  Transform* transform() const;
};

// The first hit of a ray, line test or sweep.
struct RaycastHit {
  Vec3 point{0};       // world point of the hit
  Vec3 normal{0};      // surface normal at the hit, towards the caster
  float distance = 0;  // along the cast direction from its start
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;

  SceneObject* gameObject() const;
  Transform* transform() const;
};

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + Normalized(direction) * distance; }
};

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace engine
