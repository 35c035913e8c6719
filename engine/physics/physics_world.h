#pragma once
// The physics world: one per runtime, installed as a runtime module. It steps by the
// runtime's fixed step (Time::fixedDeltaTime, read at every step), delivers contacts and
// triggers to the components of both objects once the step is over, and answers queries.
//
// Contact conventions the game relies on: a contact normal points from the other shape
// towards the body receiving the record; separation is <= 0 while the shapes penetrate.
// A pair touches (enter) once its deepest point reaches separation 0; it stays touching
// while that point stays within a small tolerance, and exits after that.
//
// Collision and trigger hooks go to every component of the collider's object, and of its
// body's object when that is another one (a collider on a child of the body), disabled
// components included, as long as the object is active. At least one side must be a
// non-kinematic body for collisions; triggers need a body on either side (kinematic ones
// count). Each step delivers exits first (those owed by colliders that left the world
// since, then pairs that parted), then enters and stays, in the order Bullet found them.
// A collider that is disabled or destroyed ends its pairs: the other side gets its exit
// after the next step, with `otherDestroyed` set when it is gone for good.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/physics/physics_types.h"
#include "engine/platform/runtime.h"
#include "engine/scene/layers.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterJoint;
class SceneObject;

class PhysicsWorld : public Module {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The installed world, or null when the runtime runs without physics.
  static PhysicsWorld* Current();

  Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& g);

  // The layer collision matrix (symmetric). Everything collides with everything at first.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // The layers `layer` collides with.
  LayerMask CollisionMask(int layer) const;
  // Pairs of colliders that never collide with each other (e.g. a ragdoll bone and its
  // own character's body).
  void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  bool GetIgnoreCollision(const Collider* a, const Collider* b) const;

  // Runs one step of `dt` seconds by hand: scene changes are synced, the world steps,
  // bodies move their objects, contacts and triggers are delivered. The runtime calls it
  // through FixedStep unless stepping is off (pause, auto-simulation off).
  void Simulate(float dt);
  // Pushes transform changes made by code into the world now (queries do this themselves).
  void SyncTransforms();
  int64_t stepCount() const { return stepCount_; }

  // Module hooks.
  void FixedStep(float dt) override { Simulate(dt); }

  // Queries; see Physics below for the meaning of each argument.
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance,
               LayerMask mask, QueryTriggerInteraction q, const SceneObject* ignore);
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     LayerMask mask, QueryTriggerInteraction q,
                                     const SceneObject* ignore);
  std::vector<Collider*> OverlapCapsule(const Vec3& p0, const Vec3& p1, float radius,
                                        LayerMask mask, QueryTriggerInteraction q,
                                        const SceneObject* ignore, bool firstOnly);
  bool CapsuleCast(const Vec3& p0, const Vec3& p1, float radius, const Vec3& direction,
                   RaycastHit* hit, float maxDistance, LayerMask mask, QueryTriggerInteraction q,
                   const SceneObject* ignore);
  std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                    const Quat& orientation, LayerMask mask,
                                    QueryTriggerInteraction q, const SceneObject* ignore);

  // Counts for tests and the developer display.
  int colliderCount() const;
  int bodyCount() const;

  struct Impl;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterJoint;

  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0, -9.81f, 0};
  int64_t stepCount_ = 0;
};

// The static face of the world, in the style of the runtime the game was written for.
// Every call is harmless without a world: queries find nothing, settings are kept.
//
// Queries skip destroyed and disabled colliders, never report a shape that contains the
// start of a ray or that a sweep starts in, never report near pairs that do not touch,
// and skip every collider of `ignore` (the object, its descendants and its body's
// colliders) when it is given.
class Physics {
 public:
  static constexpr LayerMask kDefaultRaycastLayers = ~Layers::Bit(kLayerIgnoreRaycast);
  static constexpr LayerMask kAllLayers = Layers::kAll;

  static Vec3 gravity();
  static void SetGravity(const Vec3& g);
  // Automatic stepping by the runtime (off: nothing moves unless Simulate is called).
  static bool autoSimulation();
  static void SetAutoSimulation(bool on);
  static void Simulate(float dt);
  static void SyncTransforms();
  // Whether queries report triggers when asked with QueryTriggerInteraction::UseGlobal.
  static bool queriesHitTriggers() { return queriesHitTriggers_; }
  static void SetQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }

  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);

  // First hit of a ray of `maxDistance` (infinite: unlimited) along `direction`.
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                      LayerMask mask = kDefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                      const SceneObject* ignore = nullptr);
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                      const SceneObject* ignore = nullptr);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      LayerMask mask = kDefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                      const SceneObject* ignore = nullptr);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(
      const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
      LayerMask mask = kDefaultRaycastLayers,
      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
      const SceneObject* ignore = nullptr);
  // Is anything on the segment from `start` to `end`; the hit is the one nearest `start`.
  static bool Linecast(const Vec3& start, const Vec3& end, LayerMask mask = kDefaultRaycastLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                       const SceneObject* ignore = nullptr);
  static bool Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit,
                       LayerMask mask = kDefaultRaycastLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                       const SceneObject* ignore = nullptr);

  // The capsule whose cap spheres are centred on `point0` and `point1`, of `radius`.
  static bool CheckCapsule(const Vec3& point0, const Vec3& point1, float radius,
                           LayerMask mask = kDefaultRaycastLayers,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                           const SceneObject* ignore = nullptr);
  static std::vector<Collider*> OverlapCapsule(
      const Vec3& point0, const Vec3& point1, float radius, LayerMask mask = kAllLayers,
      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
      const SceneObject* ignore = nullptr);
  static bool CheckSphere(const Vec3& position, float radius,
                          LayerMask mask = kDefaultRaycastLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                          const SceneObject* ignore = nullptr);
  static std::vector<Collider*> OverlapSphere(
      const Vec3& position, float radius, LayerMask mask = kAllLayers,
      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
      const SceneObject* ignore = nullptr);
  static std::vector<Collider*> OverlapBox(
      const Vec3& center, const Vec3& halfExtents, const Quat& orientation = Identity(),
      LayerMask mask = kAllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
      const SceneObject* ignore = nullptr);

  // Sweeps the capsule along `direction` up to `maxDistance`; the first shape it meets.
  static bool CapsuleCast(const Vec3& point0, const Vec3& point1, float radius,
                          const Vec3& direction, float maxDistance = kInfinity,
                          LayerMask mask = kDefaultRaycastLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                          const SceneObject* ignore = nullptr);
  static bool CapsuleCast(const Vec3& point0, const Vec3& point1, float radius,
                          const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                          LayerMask mask = kDefaultRaycastLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                          const SceneObject* ignore = nullptr);
  static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                         const SceneObject* ignore = nullptr);

 private:
  static inline bool queriesHitTriggers_ = true;
};

}  // namespace engine
