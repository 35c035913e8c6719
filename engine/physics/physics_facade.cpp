// The static face of the physics world: forwards to the installed world, or answers as an
// empty world when there is none.

#include "engine/physics/physics_world.h"
#include "engine/platform/runtime.h"

namespace engine {
namespace {
// Settings made while no world is installed, handed to the next one.
Vec3 g_pendingGravity{0, -9.81f, 0};
}  // namespace

// Without a world this reads back what SetGravity() stored, or the default if it was not called.
Vec3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->gravity() : g_pendingGravity;
}

// The value goes to one place or the other: setting gravity on an installed world leaves the
// pending value as it was.
void Physics::SetGravity(const Vec3& g) {
  if (PhysicsWorld* w = PhysicsWorld::Current())
    w->SetGravity(g);
  else
    g_pendingGravity = g;
}

// Reports true when there is no runtime, even after SetAutoSimulation(false), because that call
// has nowhere to store the setting.
bool Physics::autoSimulation() {
  return !Runtime::HasCurrent() || Runtime::Current().autoSimulation();
}

void Physics::SetAutoSimulation(bool on) {
  if (Runtime::HasCurrent()) Runtime::Current().SetAutoSimulation(on);
}

// Does nothing without a world, so callers need no check of their own; SyncTransforms() behaves
// the same way.
void Physics::Simulate(float dt) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Simulate(dt);
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms();
}

// Unlike gravity, this setting is not kept for later: without a world the call is lost, and
// GetIgnoreLayerCollision() answers false.
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->GetIgnoreLayerCollision(a, b);
}

// Also lost when no world is installed, so pairs have to be set up after installation.
void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->IgnoreCollision(a, b, ignore);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction q, const SceneObject* ignore) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // The null hit pointer tells the world's query that the caller wants just the yes or no answer.
  return w && w->Raycast(origin, direction, nullptr, maxDistance, mask, q, ignore);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggerInteraction q, const SceneObject* ignore) {
  // Cleared before anything else, so a call made without a world doesn't leave the result of an
  // earlier query in the caller's record.
  hit = {};
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->Raycast(origin, direction, &hit, maxDistance, mask, q, ignore);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction q, const SceneObject* ignore) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, q, ignore);
}

// No world gives an empty list, the same as a ray that meets nothing; callers can't tell the two
// apart.
std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance, LayerMask mask,
                                            QueryTriggerInteraction q, const SceneObject* ignore) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->RaycastAll(origin, direction, maxDistance, mask, q, ignore)
           : std::vector<RaycastHit>{};
}

bool Physics::Linecast(const Vec3& start, const Vec3& end, LayerMask mask,
                       QueryTriggerInteraction q, const SceneObject* ignore) {
  // The overload below needs a record to fill; this one is thrown away.
  RaycastHit hit;
  return Linecast(start, end, hit, mask, q, ignore);
}

bool Physics::Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, LayerMask mask,
                       QueryTriggerInteraction q, const SceneObject* ignore) {
  hit = {};
  Vec3 d = end - start;
  float len = glm::length(d);
  // Equal end points have no direction, and dividing by a zero length would produce NaNs. The
  // answer is false even if the point lies inside a collider.
  if (len <= 0) return false;
  PhysicsWorld* w = PhysicsWorld::Current();
  // The segment becomes a unit direction plus a reach: from (0,0,0) to (0,0,4) the ray runs along
  // (0,0,1) with a maximum distance of 4, so nothing beyond the end point counts.
  return w && w->Raycast(start, d / len, &hit, len, mask, q, ignore);
}

bool Physics::CheckCapsule(const Vec3& p0, const Vec3& p1, float radius, LayerMask mask,
                           QueryTriggerInteraction q, const SceneObject* ignore) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // Shares the world's overlap query with OverlapCapsule(), but passes true as the last argument
  // where that passes false. Whether the list is empty is all that matters here.
  return w && !w->OverlapCapsule(p0, p1, radius, mask, q, ignore, true).empty();
}

std::vector<Collider*> Physics::OverlapCapsule(const Vec3& p0, const Vec3& p1, float radius,
                                               LayerMask mask, QueryTriggerInteraction q,
                                               const SceneObject* ignore) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->OverlapCapsule(p0, p1, radius, mask, q, ignore, false) : std::vector<Collider*>{};
}

bool Physics::CheckSphere(const Vec3& p, float radius, LayerMask mask, QueryTriggerInteraction q,
                          const SceneObject* ignore) {
  // A capsule whose two end points coincide is a sphere, so no separate world query is needed.
  // OverlapSphere() and SphereCast() use the same reduction.
  return CheckCapsule(p, p, radius, mask, q, ignore);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& p, float radius, LayerMask mask,
                                              QueryTriggerInteraction q,
                                              const SceneObject* ignore) {
  return OverlapCapsule(p, p, radius, mask, q, ignore);
}

// A box can't be expressed as a capsule, so this goes to its own world query instead of sharing
// the one above.
std::vector<Collider*> Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                           const Quat& orientation, LayerMask mask,
                                           QueryTriggerInteraction q, const SceneObject* ignore) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->OverlapBox(center, halfExtents, orientation, mask, q, ignore)
           : std::vector<Collider*>{};
}

// Yes or no form of the sweep: the null pointer replaces the hit record that the next overload
// resets and fills.
bool Physics::CapsuleCast(const Vec3& p0, const Vec3& p1, float radius, const Vec3& direction,
                          float maxDistance, LayerMask mask, QueryTriggerInteraction q,
                          const SceneObject* ignore) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->CapsuleCast(p0, p1, radius, direction, nullptr, maxDistance, mask, q, ignore);
}

bool Physics::CapsuleCast(const Vec3& p0, const Vec3& p1, float radius, const Vec3& direction,
                          RaycastHit& hit, float maxDistance, LayerMask mask,
                          QueryTriggerInteraction q, const SceneObject* ignore) {
  // Reset first, as in Raycast(), so that without a world the caller sees an empty record.
  hit = {};
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->CapsuleCast(p0, p1, radius, direction, &hit, maxDistance, mask, q, ignore);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance, LayerMask mask, QueryTriggerInteraction q,
                         const SceneObject* ignore) {
  // Both ends start at the origin, so the swept capsule is a sphere. The hit record is reset by
  // the overload it calls.
  return CapsuleCast(origin, origin, radius, direction, hit, maxDistance, mask, q, ignore);
}

}  // namespace engine
