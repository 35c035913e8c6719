#pragma once
// Private to engine/physics: the Bullet side of the world. Nothing outside this folder's
// .cpp files includes it.

#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"

namespace engine {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// Sum of the transform versions from `t` up to (not including) `stop`: it changes whenever
// any of those transforms changes, so a moved parent is noticed too.
uint64_t ChainVersion(const SceneObject& o, const SceneObject* stop = nullptr);
// Whether `o` is `ancestor` or lies below it.
bool IsUnder(const SceneObject* o, const SceneObject* ancestor);

namespace physics_detail {

struct BodySlot;

// What a Bullet collision object stands for (its user index; its user pointer is the slot).
inline constexpr int kOwnerCollider = 1;
inline constexpr int kOwnerBody = 2;
inline constexpr int kOwnerQuery = 3;
// Marks (in the third user index) a body without a shape: it pairs with nothing and no
// query reports it, so its place in the broadphase is never brought up to date.
inline constexpr int kShapeless = 1;

struct ColliderSlot {
  Collider* collider = nullptr;
  Handle handle;
  uint64_t order = 0;                  // registration order, which is the order of the world's list
  const SceneObject* owner = nullptr;  // the collider's object
  std::unique_ptr<btCollisionShape> shape;
  // Dimensions the shape was built for (world scale applied).
  Vec3 builtDims{-1};
  bool shapeDirty = true;
  // Static and trigger colliders own their collision object; solid colliders of a body
  // are children of the body's shape.
  std::unique_ptr<btCollisionObject> object;
  BodySlot* body = nullptr;  // the body this collider moves with (also for triggers)
  int childIndex = -1;       // position in the body's compound, solid colliders only
  uint64_t version = ~0ull;  // chain version the Bullet pose was set from
  int layer = 0;
  bool trigger = false;
  bool inWorld = false;
  bool attached = false;  // placed (static, in a body, or as a trigger) by the sync

  bool Valid() const { return collider && !collider->IsDestroyed(); }
};

struct BodySlot {
  Rigidbody* rb = nullptr;
  Handle handle;
  uint64_t order = 0;                  // registration order, which is the order of the world's list
  const SceneObject* owner = nullptr;  // the body's object
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btMotionState> motion;  // kinematic bodies only
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderSlot*> solids;    // index = child index in the compound
  std::vector<ColliderSlot*> triggers;  // triggers moving with this body
  // The colliders Bullet's shape of the body is made of, in child order: the solid ones,
  // or the triggers when there are none (a trigger-only body is one Bullet object).
  std::vector<ColliderSlot*> shaped;
  bool triggerShape = false;
  bool shapeDirty = true;
  bool configDirty = true;
  bool settingsDirty = true;  // gravity, damping, mass or axis locks changed
  bool inWorld = false;
  bool kinematic = false;  // as configured in Bullet
  bool collides = true;    // detectCollisions as configured
  bool usesCompound = false;
  float appliedMass = -1;
  uint64_t version = ~0ull;
  int group = 0;       // layer bits of its solid colliders
  LayerMask mask = 0;  // layers those collide with
  // The pose a kinematic body is driven to in the next step.
  btTransform kinematicTarget = btTransform::getIdentity();
  bool hasMoveTarget = false;
  Vec3 movePosition{0};
  Quat moveRotation{1, 0, 0, 0};
  bool moveRotationSet = false, movePositionSet = false;
  // Accumulated until the next step.
  Vec3 force{0}, acceleration{0}, impulse{0}, velocityChange{0};
  Vec3 torque{0}, angularAcceleration{0}, angularImpulse{0}, angularVelocityChange{0};

  bool Valid() const { return rb && !rb->IsDestroyed(); }
  void ClearForces() {
    force = acceleration = impulse = velocityChange = Vec3(0);
    torque = angularAcceleration = angularImpulse = angularVelocityChange = Vec3(0);
  }
};

struct JointSlot {
  CharacterJoint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodySlot* a = nullptr;
  BodySlot* b = nullptr;
  bool dirty = true;
};

// One touching pair of colliders, as remembered between steps.
struct PairKey {
  Handle a, b;  // ordered: a.index < b.index (or equal index, lower generation)
  friend bool operator==(const PairKey&, const PairKey&) = default;
};
inline bool operator<(const PairKey& x, const PairKey& y) {
  auto t = [](const PairKey& k) {
    return std::tuple(k.a.index, k.a.generation, k.b.index, k.b.generation);
  };
  return t(x) < t(y);
}
inline PairKey MakeKey(Handle a, Handle b) {
  bool swap = b.index < a.index || (b.index == a.index && b.generation < a.generation);
  return swap ? PairKey{b, a} : PairKey{a, b};
}
struct PairKeyHash {
  size_t operator()(const PairKey& k) const {
    uint64_t x = (uint64_t(k.a.index) << 32 | k.a.generation) * 0x9E3779B97F4A7C15ull;
    x ^= (uint64_t(k.b.index) << 32 | k.b.generation) + 0x7F4A7C159E3779B9ull + (x << 6) + (x >> 2);
    return static_cast<size_t>(x);
  }
};

// One side of a pair as captured for records.
struct Side {
  Ref<Collider> collider;
  Ref<Rigidbody> body;
  Ref<SceneObject> object;      // the collider's object
  Ref<SceneObject> bodyObject;  // the body's object when it differs, else null
  int layer = 0;
  Vec3 velocity{0};
};

struct PairState {
  bool trigger = false;
  Side a, b;
  // Contact points seen from a (normals towards a).
  std::vector<ContactPoint> points;
  float minSeparation = 0;
  int64_t seenStep = -1;
};

// Bullet's world, minus two per-body costs: predictive contacts are only worth making for
// the bodies that sweep (fast ones with a motion threshold), and the broadphase boxes only
// for bodies with a shape (a shell in flight is a moving point); Bullet visits every body.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void updateAabbs() override {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* o = m_collisionObjects[i];
      if (o->getUserIndex3() != kShapeless && (m_forceUpdateAllAabbs || o->isActive()))
        updateSingleAabb(o);
    }
  }

 protected:
  void createPredictiveContacts(btScalar timeStep) override {
    releasePredictiveContacts();
    sweepers_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* b = m_nonStaticRigidBodies[i];
      if (b->getCcdSquareMotionThreshold() > 0)
        sweepers_.push_back(b);
      else
        b->setHitFraction(1.f);
    }
    if (!sweepers_.empty())
      createPredictiveContactsInternal(sweepers_.data(), static_cast<int>(sweepers_.size()),
                                       timeStep);
  }

 private:
  std::vector<btRigidBody*> sweepers_;
};

// The broadphase's boxes of everything a query may report, filed in a grid over the play
// plane (x, y). A ray walks the cells it crosses, nearest first, and stops past its nearest
// hit, instead of walking Bullet's tree past every shell and shape-less body on the way. The
// boxes are those in Bullet's tree, tested with Bullet's own ray-box test and handed to the
// same per-shape test, so a ray meets the same shapes; only the order in which shapes at
// exactly the same distance are met can differ. The world tells it of every object it adds,
// removes or moves, and that a step has moved everything; it files its boxes anew at the
// next ray after a step or an addition, and between those keeps up with single moves.
class RayGrid {
 public:
  // Objects a query may report (a collider's own object, a body with a shape). The grid
  // marks them with their place in its list, in Bullet's second user index.
  void Add(btCollisionObject* o);
  void Remove(btCollisionObject* o);
  void Moved(btCollisionObject* o);
  void Stale() { stale_ = true; }
  // As btCollisionWorld::rayTest.
  void RayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb);

 private:
  struct Box {
    btVector3 lo, hi;
    btCollisionObject* object;             // null once removed
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;  // the cells it is filed in (none: x1 < x0)
    bool loose = false;                    // moved out of its cells; every ray tests it
  };
  struct Pending {
    btScalar at;  // where the ray enters the box
    uint32_t box;
  };
  void Refile();
  void Span(Box& b) const;
  template <class Visit, class Onward>
  void WalkCells(const btVector3& from, const btVector3& dir, float length, Visit&& visit,
                 Onward&& onward) const;
  Box* BoxOf(const btCollisionObject* o);
  int CellX(float x) const;
  int CellY(float y) const;

  std::vector<Box> boxes_;
  std::vector<uint32_t> always_;     // boxes every ray tests: too large to file, or loose
  std::vector<uint32_t> cellStart_;  // items_ of cell c: [cellStart_[c], cellStart_[c + 1])
  std::vector<uint32_t> items_;
  std::vector<uint32_t> filling_;  // scratch for filing
  std::vector<uint32_t> seen_;     // the ray that last tested each box
  std::vector<Pending> pending_;   // scratch for a ray
  uint32_t stamp_ = 0;
  bool stale_ = true;
  size_t removed_ = 0;
  float x0_ = 0, y0_ = 0, cell_ = 1;
  int nx_ = 0, ny_ = 0;
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner);
  ~Impl();

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  physics_detail::DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::unique_ptr<btOverlapFilterCallback> filter;
  btEmptyShape emptyShape;

  std::vector<std::unique_ptr<physics_detail::ColliderSlot>> colliders;
  std::vector<std::unique_ptr<physics_detail::BodySlot>> bodies;
  std::vector<std::unique_ptr<physics_detail::JointSlot>> joints;
  bool topologyDirty = true;
  uint64_t registeredColliders = 0, registeredBodies = 0;
  // The registered colliders and bodies of each object, to find what a moved transform
  // carries.
  struct ObjectSlots {
    std::vector<physics_detail::ColliderSlot*> colliders;
    std::vector<physics_detail::BodySlot*> bodies;
  };
  std::unordered_map<const SceneObject*, ObjectSlots> slotsOf;

  // Layer collision matrix: bit b of rows[a] set = layers a and b collide.
  LayerMask rows[32];
  std::unordered_set<physics_detail::PairKey, physics_detail::PairKeyHash> ignoredPairs;

  // Ordered by the pair's handles, so exits come out in the same order on every run.
  std::map<physics_detail::PairKey, physics_detail::PairState> touching;
  // Exits owed for pairs that ended because a collider left the world.
  std::vector<physics_detail::PairState> pendingExits;

  bool dirty = true;              // something changed that the next sync must look at
  uint64_t syncedTransforms = 0;  // Transform::globalVersion() at the last sync
  uint64_t syncedStructure = 0;   // SceneObject::structureVersion() at the last sync
  uint64_t syncedLayers = 0;      // SceneObject::layersVersion() at the last sync
  uint64_t changesEpoch = 0;      // Transform::changesEpoch() after this world's last clear
  // Bodies the last step may have moved something else with: triggers riding on them, or
  // (when they sit below another object) bodies carried by a parent body.
  std::vector<physics_detail::BodySlot*> movedByStep;
  // Scratch for the sync of what moved.
  std::vector<physics_detail::ColliderSlot*> movedColliders;
  std::vector<physics_detail::BodySlot*> movedBodies;
  std::vector<const SceneObject*> walkStack;
  bool stepping = false;
  std::vector<btTransform> befores;

  // Rays go through a grid of the broadphase's boxes, told of every change to them.
  physics_detail::RayGrid rayGrid;
  void UpdateAabb(btCollisionObject* o) {
    if (o->getUserIndex3() == physics_detail::kShapeless) return;
    world.updateSingleAabb(o);
    rayGrid.Moved(o);
  }

  // Registration (from the components' hooks).
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void AddJoint(CharacterJoint* j);
  void RemoveJoint(CharacterJoint* j);

  // Brings Bullet in line with the scene: attachments, shapes, layers, settings, poses.
  void Sync();
  bool OnlyPosesChanged() const;
  void SyncCollider(physics_detail::ColliderSlot& s);
  void SyncBody(physics_detail::BodySlot& b);
  bool SyncMoved();
  void SyncAll();
  void SyncDone();
  void SyncTopology();
  void SyncJoints();
  bool RefreshShape(physics_detail::ColliderSlot& s);
  void RebuildBody(physics_detail::BodySlot& b);
  void ApplySettings(physics_detail::BodySlot& b);
  void DetachCollider(physics_detail::ColliderSlot& s);
  void MakeOwnObject(physics_detail::ColliderSlot& s);
  void DropConstraint(physics_detail::JointSlot& j);
  void AddToWorld(physics_detail::BodySlot& b);
  void AddToWorld(physics_detail::ColliderSlot& s);
  void RemoveFromWorld(physics_detail::BodySlot& b);
  void RemoveFromWorld(physics_detail::ColliderSlot& s);
  // Re-adds an object so Bullet forgets its pairs and asks the filter again.
  void RefreshPairs(physics_detail::BodySlot& b);
  void RefreshPairs(physics_detail::ColliderSlot& s);
  void RefreshAllPairs();
  bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;

  void Step(float dt);
  void ApplyPending(physics_detail::BodySlot& b, float dt);
  void WriteBack(physics_detail::BodySlot& b, const btTransform& before);
  static Vec3 MaskLinear(Vec3 v, RigidbodyConstraints c);
  static Vec3 MaskAngular(Vec3 w, RigidbodyConstraints c);

  // Contacts after a step: gathers, diffs into enter/stay/exit and delivers.
  void GatherAndDeliver();
  // Ends every touching pair of a collider that leaves the world; the exits are owed.
  void EndPairsOf(Handle collider);

  // The collider a Bullet object and child index stand for (null when none).
  physics_detail::ColliderSlot* ColliderOf(const btCollisionObject* o, int childIndex) const;
  physics_detail::BodySlot* BodyOf(const btCollisionObject* o) const;
  physics_detail::BodySlot* NearestRegisteredBody(const SceneObject& o) const;
  physics_detail::Side SideOf(const physics_detail::ColliderSlot& s) const;
  bool LayersCollide(int a, int b) const { return (rows[a & 31] >> (b & 31)) & 1u; }
  // Whether a query with these settings may report collider `s`.
  bool QueryAccepts(const physics_detail::ColliderSlot& s, LayerMask mask, bool triggers,
                    const SceneObject* ignore, const physics_detail::BodySlot* ignoreBody) const;
};

}  // namespace engine
