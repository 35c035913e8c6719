// Queries against layer masks: rays, line tests, overlaps and capsule sweeps.
// Common rules: scene changes are synced first; destroyed and disabled colliders, triggers
// (unless asked for) and the `ignore` object's colliders are skipped; a shape that holds
// the start of a ray, or that a sweep starts in, is not reported; overlaps count only
// shapes that really penetrate (Bullet also reports near pairs at a positive distance).

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/bullet_glue.h"

namespace engine {

using physics_detail::BodySlot;
using physics_detail::ColliderSlot;

namespace {

// Rays and sweeps of unlimited length stop here; Bullet's hit fractions are floats.
constexpr float kMaxQueryDistance = 10000.0f;
// A hit this close to the start means the start lies inside (or on) that shape.
constexpr float kInsideDistance = 1e-5f;

// Non-finite lengths, NaN included, become kMaxQueryDistance, and negative ones become 0, which
// the ray and sweep methods then refuse through `len <= 0`. A finite length is not capped: -3
// gives 0, infinity gives 10000, but 25000 stays 25000.
float ClampDistance(float d) { return std::isfinite(d) ? std::max(d, 0.0f) : kMaxQueryDistance; }

bool TriggersFor(QueryTriggerInteraction q) {
  switch (q) {
    case QueryTriggerInteraction::Ignore:
      return false;
    case QueryTriggerInteraction::Collide:
      return true;
    // Leaves the switch to read the global setting. QueryFilter calls this once in its
    // constructor, so one query uses one answer throughout.
    case QueryTriggerInteraction::UseGlobal:
      break;
  }
  return Physics::queriesHitTriggers();
}

// A capsule between two cap centres (a sphere when they meet), and its pose.
struct QueryCapsule {
  // Bullet keeps only a raw pointer to the shape, so this struct has to outlive the overlap or
  // sweep that uses it.
  std::unique_ptr<btConvexShape> shape;
  btTransform pose;

  QueryCapsule(const Vec3& p0, const Vec3& p1, float radius) {
    Vec3 axis = p1 - p0;
    float len = glm::length(axis);
    // A zero radius is allowed by the callers; the floor still gives the shape some volume.
    float r = std::max(radius, 1e-4f);
    Vec3 mid = (p0 + p1) * 0.5f;
    // Centres this close have no usable direction, and dividing by `len` below would give NaN or
    // noise.
    if (len < 1e-6f) {
      shape = std::make_unique<btSphereShape>(r);
      pose = ToBt(mid, Identity());
      return;
    }
    // Bullet's height is the distance between the cap centres, not the full height. Centres
    // (0,0,0) and (0,2,0) with radius 0.5 give len 2, a pose at (0,1,0) and a capsule 3 units
    // tall.
    shape = std::make_unique<btCapsuleShape>(r, len);
    // Bullet's capsule lies along y.
    Vec3 dir = axis / len;
    // The rotation that takes +y onto the axis. Swapping p0 and p1 turns the capsule end over end,
    // which covers the same volume.
    Quat q(Vec3(0, 1, 0), dir);
    pose = ToBt(mid, q);
  }
};

}  // namespace

bool PhysicsWorld::Impl::QueryAccepts(const ColliderSlot& s, LayerMask mask, bool triggers,
                                      const SceneObject* ignore, const BodySlot* ignoreBody) const {
  if (!s.Valid() || !s.collider->isActiveAndEnabled()) return false;
  if (!(mask & Layers::Bit(s.collider->layer()))) return false;
  if (s.trigger && !triggers) return false;
  if (ignore) {
    // Catches colliders of the same body that sit elsewhere in the hierarchy, such as a sibling of
    // the ignored object. The test after it catches those below the ignored object whatever body
    // they belong to.
    if (ignoreBody && s.body == ignoreBody) return false;
    if (IsUnder(&s.collider->gameObject(), ignore)) return false;
  }
  return true;
}

namespace {

// Shared filtering state of one query.
struct QueryFilter {
  // The filter borrows the world, and the callbacks borrow the filter, so all of them must stay
  // within the scope of one query.
  const PhysicsWorld::Impl& w;
  LayerMask mask;
  bool triggers;
  const SceneObject* ignore;
  const BodySlot* ignoreBody = nullptr;
  std::vector<const ColliderSlot*> excluded;  // shapes a sweep starts in

  // The search climbs from the ignored object through its parents and stops at the first one that
  // carries a body, so the nearest body wins: ignoring a hand under an arm under a body's root
  // finds the root's body. It reads `w.bodies`, hence the Sync() before a filter is built. With a
  // null `ignore` the loop never runs.
  QueryFilter(const PhysicsWorld::Impl& world, LayerMask m, QueryTriggerInteraction q,
              const SceneObject* ig)
      : w(world), mask(m), triggers(TriggersFor(q)), ignore(ig) {
    // The body the ignored object moves with: all of that body's colliders are its own.
    for (const SceneObject* o = ignore; o && !ignoreBody; o = o->parent())
      for (const auto& b : w.bodies)
        if (&b->rb->gameObject() == o) ignoreBody = b.get();
  }

  // Coarse test on a whole Bullet object (a body may hold colliders of several layers).
  bool MayAccept(const btCollisionObject* o) const {
    // The user index says which slot type the user pointer refers to, so the two must be set
    // together or these casts read the wrong type.
    switch (o->getUserIndex()) {
      case physics_detail::kOwnerCollider:
        return Accept(static_cast<const ColliderSlot*>(o->getUserPointer()));
      case physics_detail::kOwnerBody:
        // One acceptable collider lets the whole body through. The callbacks then run Accept again
        // on the collider that was actually hit, since its neighbours may be on masked-out layers.
        for (const ColliderSlot* s : static_cast<const BodySlot*>(o->getUserPointer())->shaped)
          if (Accept(s)) return true;
        return false;
      default:
        return false;
    }
  }
  bool Accept(const ColliderSlot* s) const {
    // Null is refused here, so callers can pass on the result of ColliderOf unchecked.
    if (!s || !w.QueryAccepts(*s, mask, triggers, ignore, ignoreBody)) return false;
    return std::find(excluded.begin(), excluded.end(), s) == excluded.end();
  }
};

// For a compound shape Bullet passes the child's index in m_triangleIndex. Without shape info the
// answer is -1, meaning no particular child.
int ChildIndexOf(const btCollisionWorld::LocalShapeInfo* info) {
  return info ? info->m_triangleIndex : -1;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
  const QueryFilter& f;
  float length;
  // False keeps just the nearest hit, true collects every accepted one.
  bool all;
  std::vector<RaycastHit> hits;
  btVector3 from, to;

  RayCallback(const QueryFilter& filter, const btVector3& a, const btVector3& b, float len,
              bool everything)
      : f(filter), length(len), all(everything), from(a), to(b) {
    // GJK gives exact distances to boxes and capsules; the default cast is off by ~1e-3.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return f.MayAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const ColliderSlot* s = f.w.ColliderOf(r.m_collisionObject, ChildIndexOf(r.m_localShapeInfo));
    // Returning the unchanged fraction refuses a hit without shortening the ray, so shapes behind
    // it can still be found.
    if (!f.Accept(s)) return m_closestHitFraction;
    // The fraction is scaled to world units first, so the limit does not depend on the ray's
    // length: at length 10 a fraction of 5e-7 is 5e-6 units and is dropped, while 0.3 is a hit at
    // 3 units.
    if (r.m_hitFraction * length <= kInsideDistance) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    RaycastHit hit;
    hit.distance = r.m_hitFraction * length;
    hit.point = FromBt(from.lerp(to, r.m_hitFraction));
    hit.normal = Normalized(FromBt(n));
    hit.collider = s->collider;
    if (s->body) hit.rigidbody = s->body->rb;
    // m_closestHitFraction stays as it was, because lowering it would make Bullet and the ray grid
    // skip everything farther away.
    if (all) {
      hits.push_back(hit);
      return m_closestHitFraction;
    }
    // Lowering the bound makes Bullet report only nearer hits from here on and lets the grid walk
    // stop early. That is why the new hit can replace the old one without a comparison.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hits.assign(1, hit);
    return r.m_hitFraction;
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const QueryFilter& f;
  const btCollisionObject* probe;
  bool firstOnly;
  std::vector<const ColliderSlot*> found;

  OverlapCallback(const QueryFilter& filter, const btCollisionObject* p, bool first)
      : f(filter), probe(p), firstOnly(first) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // Spares the remaining objects the exact test once something is found. A body already being
    // tested can still report several colliders, so `found` may hold more than one.
    if (firstOnly && !found.empty()) return false;
    return f.MayAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Exact touching, at distance 0, does not count as overlap; a distance of -0.01 does.
    if (cp.getDistance() >= 0) return 0;
    // Bullet may pass the pair in either order, so the other object and its child index must be
    // taken from the same side.
    bool probeIs0 = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
    int child = probeIs0 ? index1 : index0;
    const ColliderSlot* s = f.w.ColliderOf(other, child);
    if (!f.Accept(s)) return 0;
    // One collider can yield several contact points but is listed once.
    if (std::find(found.begin(), found.end(), s) == found.end()) found.push_back(s);
    return 0;
  }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const QueryFilter& f;
  float length;
  RaycastHit best;
  bool hit = false;

  SweepCallback(const QueryFilter& filter, float len) : f(filter), length(len) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return f.MayAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    const ColliderSlot* s =
        f.w.ColliderOf(r.m_hitCollisionObject, ChildIndexOf(r.m_localShapeInfo));
    if (!f.Accept(s)) return m_closestHitFraction;
    // The first accepted hit is taken even at fraction 1; later ones must be strictly nearer. Of
    // 0.6, 0.4 and 0.4 the second is kept and the third ignored.
    if (r.m_hitFraction >= m_closestHitFraction && hit) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_closestHitFraction = r.m_hitFraction;
    best.distance = r.m_hitFraction * length;
    // Despite its name, Bullet gives this point in world space for a sweep, so it needs no
    // transform.
    best.point = FromBt(r.m_hitPointLocal);
    best.normal = Normalized(FromBt(n));
    best.collider = s->collider;
    // `best` is reused, so the body is cleared when a nearer collider has none; otherwise the
    // earlier hit's body would remain.
    best.rigidbody = s->body ? Ref<Rigidbody>(s->body->rb) : Ref<Rigidbody>();
    hit = true;
    return r.m_hitFraction;
  }
};

// Every accepted collider the convex shape at `pose` penetrates.
std::vector<const ColliderSlot*> Overlaps(btCollisionWorld& world, const QueryFilter& f,
                                          btCollisionShape* shape, const btTransform& pose,
                                          bool firstOnly) {
  btCollisionObject probe;
  probe.setCollisionShape(shape);
  probe.setWorldTransform(pose);
  // The probe is never added to the world. Its tag keeps it apart from collider and body owners.
  probe.setUserIndex(physics_detail::kOwnerQuery);
  OverlapCallback cb(f, &probe, firstOnly);
  world.contactTest(&probe, cb);
  // `found` is a member, so without the move it would be copied.
  return std::move(cb.found);
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit,
                           float maxDistance, LayerMask mask, QueryTriggerInteraction q,
                           const SceneObject* ignore) {
  Vec3 dir = Normalized(direction);
  float len = ClampDistance(maxDistance);
  // Checked before Sync(), so a zero direction or length costs nothing. `hit` is written only on
  // success.
  if (dir == Vec3(0) || len <= 0) return false;
  impl_->Sync();
  QueryFilter f(*impl_, mask, q, ignore);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  RayCallback cb(f, from, to, len, false);
  impl_->rayGrid.RayTest(from, to, cb);
  if (cb.hits.empty()) return false;
  if (hit) *hit = cb.hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance, LayerMask mask,
                                                 QueryTriggerInteraction q,
                                                 const SceneObject* ignore) {
  Vec3 dir = Normalized(direction);
  float len = ClampDistance(maxDistance);
  if (dir == Vec3(0) || len <= 0) return {};
  impl_->Sync();
  QueryFilter f(*impl_, mask, q, ignore);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  RayCallback cb(f, from, to, len, true);
  impl_->rayGrid.RayTest(from, to, cb);
  // The grid reports hits cell by cell and not by distance within a cell, so they need sorting;
  // equal distances keep the order in which they were found.
  std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance < b.distance;
  });
  return std::move(cb.hits);
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(const Vec3& p0, const Vec3& p1, float radius,
                                                    LayerMask mask, QueryTriggerInteraction q,
                                                    const SceneObject* ignore, bool firstOnly) {
  // Written this way round so that NaN is refused along with negative radii.
  if (!(radius >= 0)) return {};
  impl_->Sync();
  QueryFilter f(*impl_, mask, q, ignore);
  QueryCapsule cap(p0, p1, radius);
  std::vector<Collider*> out;
  for (const ColliderSlot* s : Overlaps(impl_->world, f, cap.shape.get(), cap.pose, firstOnly))
    out.push_back(s->collider);
  return out;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                                const Quat& orientation, LayerMask mask,
                                                QueryTriggerInteraction q,
                                                const SceneObject* ignore) {
  // Mirrored or flat boxes still get a volume: (-1, 0, 2) becomes (1, 0.0001, 2).
  Vec3 half = glm::max(glm::abs(halfExtents), Vec3(1e-4f));
  impl_->Sync();
  QueryFilter f(*impl_, mask, q, ignore);
  btBoxShape box(ToBt(half));
  // The margin is at most half the thinnest half extent, so it cannot use up a thin box: a
  // smallest half extent of 0.01 gives 0.005, and one of 0.5 gives 0.02.
  box.setMargin(std::min({half.x, half.y, half.z, 0.04f}) * 0.5f);
  std::vector<Collider*> out;
  for (const ColliderSlot* s :
       Overlaps(impl_->world, f, &box, ToBt(center, glm::normalize(orientation)), false))
    out.push_back(s->collider);
  return out;
}

bool PhysicsWorld::CapsuleCast(const Vec3& p0, const Vec3& p1, float radius, const Vec3& direction,
                               RaycastHit* hit, float maxDistance, LayerMask mask,
                               QueryTriggerInteraction q, const SceneObject* ignore) {
  Vec3 dir = Normalized(direction);
  float len = ClampDistance(maxDistance);
  if (dir == Vec3(0) || len <= 0 || !(radius >= 0)) return false;
  impl_->Sync();
  QueryFilter f(*impl_, mask, q, ignore);
  // Serves both the overlap pass and the sweep. The overlap runs while `f.excluded` is still
  // empty, and its result then hides those shapes from the sweep, which reads the same filter.
  QueryCapsule cap(p0, p1, radius);
  // Shapes the capsule starts in are not hits (Bullet would report them at distance 0).
  f.excluded = Overlaps(impl_->world, f, cap.shape.get(), cap.pose, false);
  btTransform to = cap.pose;
  // Only the origin moves, so the capsule keeps its orientation along the sweep.
  to.setOrigin(cap.pose.getOrigin() + ToBt(dir * len));
  SweepCallback cb(f, len);
  impl_->world.convexSweepTest(cap.shape.get(), cap.pose, to, cb, 0);
  if (!cb.hit) return false;
  if (hit) *hit = cb.best;
  return true;
}

}  // namespace engine
