// The world's bookkeeping: registration of components, the sync of scene changes into
// Bullet before each step and each query, the step itself and the write-back afterwards.
// The scene is the truth between steps; Bullet mirrors it while stepping.

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_glue.h"

namespace engine {

using physics_detail::BodySlot;
using physics_detail::ColliderSlot;
using physics_detail::JointSlot;
using physics_detail::kOwnerBody;
using physics_detail::kOwnerCollider;

namespace {

PhysicsWorld* g_world = nullptr;

// Bullet's box keeps its margin inside the given size; a margin larger than a thin box
// would turn it inside out.
float BoxMargin(const Vec3& half) {
  float m = std::min({half.x, half.y, half.z});
  return std::clamp(m * 0.2f, 0.001f, 0.04f);
}

// Drag per second as the runtime the game was written for applies it (v /= 1 + drag dt),
// turned into Bullet's damping ((1 - d)^dt).
float DampingFor(float drag) {
  if (drag <= 0) return 0;
  return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f);
}

Vec3 Abs(const Vec3& v) { return glm::abs(v); }

// Kinematic bodies are driven by the pose the scene (or MovePosition) sets.
class KinematicMotion : public btMotionState {
 public:
  explicit KinematicMotion(BodySlot& slot) : slot_(slot) {}
  void getWorldTransform(btTransform& t) const override { t = slot_.kinematicTarget; }
  void setWorldTransform(const btTransform&) override {}

 private:
  BodySlot& slot_;
};

// Decides which pairs of objects Bullet looks at: the layer matrix, the per-pair ignores,
// and which kinds of objects interact at all.
class PairFilter : public btOverlapFilterCallback {
 public:
  explicit PairFilter(PhysicsWorld::Impl& w) : w_(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return w_.ShouldPair(o0, o1);
  }

 private:
  PhysicsWorld::Impl& w_;
};

}  // namespace

bool IsUnder(const SceneObject* o, const SceneObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

uint64_t ChainVersion(const SceneObject& o, const SceneObject* stop) {
  uint64_t v = 0;
  for (const SceneObject* p = &o; p && p != stop; p = p->parent()) v += p->transform().version() + 1;
  return v;
}

// ---- Impl: construction ------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
  for (auto& r : rows) r = Layers::kAll;
  filter = std::make_unique<PairFilter>(*this);
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
  // Positions are read back right after each step; no interpolation between steps.
  world.setLatencyMotionStateInterpolation(false);
  world.setGravity(btVector3(0, 0, 0));  // every body carries its own gravity
  world.getSolverInfo().m_splitImpulse = true;
  // Static shapes only change when code moves them, and the sync updates those itself.
  world.setForceUpdateAllAabbs(false);
  // Let the tree of moving shapes (shells) stay balanced, so short rays stay cheap.
  // Pairs are found once per step for all moved shapes together, not per moved shape:
  // cheaper with many small movers (shells).
  broadphase.m_deferedcollide = true;
}

PhysicsWorld::Impl::~Impl() {
  for (auto& j : joints) {
    if (j->constraint) world.removeConstraint(j->constraint.get());
    j->joint->slot_ = nullptr;
    j->joint->world_ = nullptr;
  }
  for (auto& b : bodies) {
    RemoveFromWorld(*b);
    b->rb->slot_ = nullptr;
    b->rb->world_ = nullptr;
  }
  for (auto& c : colliders) {
    RemoveFromWorld(*c);
    c->collider->slot_ = nullptr;
    c->collider->world_ = nullptr;
  }
  joints.clear();
  bodies.clear();
  colliders.clear();
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(nullptr);
}

// ---- Impl: registration ------------------------------------------------------------

void PhysicsWorld::Impl::AddCollider(Collider* c) {
  if (c->slot_) return;
  auto s = std::make_unique<ColliderSlot>();
  s->collider = c;
  s->handle = c->handle();
  c->slot_ = s.get();
  c->world_ = &owner;
  colliders.push_back(std::move(s));
  topologyDirty = dirty = true;
}

void PhysicsWorld::Impl::RemoveCollider(Collider* c) {
  ColliderSlot* s = c->slot_;
  if (!s) return;
  DetachCollider(*s);
  EndPairsOf(s->handle);
  c->slot_ = nullptr;
  c->world_ = nullptr;
  std::erase_if(colliders, [&](const auto& p) { return p.get() == s; });
  dirty = true;
}

void PhysicsWorld::Impl::AddBody(Rigidbody* rb) {
  if (rb->slot_) return;
  auto b = std::make_unique<BodySlot>();
  b->rb = rb;
  b->handle = rb->handle();
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &emptyShape);
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserPointer(b.get());
  b->body->setUserIndex(kOwnerBody);
  b->body->setActivationState(DISABLE_DEACTIVATION);
  // Every body carries its own gravity; no gyroscopic terms (the game's bodies are mostly
  // locked to the play plane, and the runtime it was written for has none either).
  b->body->setFlags(BT_DISABLE_WORLD_GRAVITY);
  b->motion = std::make_unique<KinematicMotion>(*b);
  rb->slot_ = b.get();
  rb->world_ = &owner;
  bodies.push_back(std::move(b));
  topologyDirty = dirty = true;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody* rb) {
  BodySlot* b = rb->slot_;
  if (!b) return;
  for (auto& j : joints)
    if (j->a == b || j->b == b) DropConstraint(*j);
  RemoveFromWorld(*b);
  // Its colliders stay; they become static (or join a body further up) at the next sync.
  for (ColliderSlot* s : b->solids) {
    s->body = nullptr;
    s->attached = false;
  }
  for (ColliderSlot* s : b->triggers) {
    s->body = nullptr;
    s->attached = false;
  }
  b->solids.clear();
  b->triggers.clear();
  b->shaped.clear();
  // Rigidbody keeps the last velocities (they are its own fields already).
  rb->slot_ = nullptr;
  rb->world_ = nullptr;
  std::erase_if(bodies, [&](const auto& p) { return p.get() == b; });
  topologyDirty = dirty = true;
}

void PhysicsWorld::Impl::AddJoint(CharacterJoint* j) {
  if (j->slot_) return;
  auto s = std::make_unique<JointSlot>();
  s->joint = j;
  j->slot_ = s.get();
  j->world_ = &owner;
  joints.push_back(std::move(s));
  dirty = true;
}

void PhysicsWorld::Impl::RemoveJoint(CharacterJoint* j) {
  JointSlot* s = j->slot_;
  if (!s) return;
  DropConstraint(*s);
  j->slot_ = nullptr;
  j->world_ = nullptr;
  std::erase_if(joints, [&](const auto& p) { return p.get() == s; });
}

void PhysicsWorld::Impl::DropConstraint(JointSlot& j) {
  if (j.constraint) world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
  j.dirty = true;
  dirty = true;
}

// Takes a collider out of its body (or the world) before it moves elsewhere or goes away.
void PhysicsWorld::Impl::DetachCollider(ColliderSlot& s) {
  if (s.body) {
    BodySlot& b = *s.body;
    bool shaped = std::find(b.shaped.begin(), b.shaped.end(), &s) != b.shaped.end();
    std::erase(b.solids, &s);
    std::erase(b.triggers, &s);
    std::erase(b.shaped, &s);
    // The body's shape must not keep a pointer to this collider's shape.
    if (shaped) RebuildBody(b);
  }
  RemoveFromWorld(s);
  s.object.reset();
  s.body = nullptr;
  s.attached = false;
}

// ---- Impl: world membership --------------------------------------------------------

void PhysicsWorld::Impl::AddToWorld(BodySlot& b) {
  if (b.inWorld) return;
  world.addRigidBody(b.body.get(), -1, -1);
  b.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(BodySlot& b) {
  if (!b.inWorld) return;
  world.removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsWorld::Impl::AddToWorld(ColliderSlot& s) {
  if (s.inWorld || !s.object) return;
  world.addCollisionObject(s.object.get(), -1, -1);
  s.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(ColliderSlot& s) {
  if (!s.inWorld) return;
  world.removeCollisionObject(s.object.get());
  s.inWorld = false;
}

void PhysicsWorld::Impl::RefreshPairs(BodySlot& b) {
  if (!b.inWorld) return;
  RemoveFromWorld(b);
  AddToWorld(b);
}

void PhysicsWorld::Impl::RefreshPairs(ColliderSlot& s) {
  if (!s.inWorld) return;
  RemoveFromWorld(s);
  AddToWorld(s);
}

void PhysicsWorld::Impl::RefreshAllPairs() {
  for (auto& b : bodies) RefreshPairs(*b);
  for (auto& c : colliders) RefreshPairs(*c);
}

// ---- Impl: pair filtering ----------------------------------------------------------

ColliderSlot* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kOwnerCollider) return static_cast<ColliderSlot*>(o->getUserPointer());
  if (o->getUserIndex() != kOwnerBody) return nullptr;
  auto* b = static_cast<BodySlot*>(o->getUserPointer());
  if (b->shaped.empty()) return nullptr;
  if (b->usesCompound) {
    if (childIndex < 0 || childIndex >= static_cast<int>(b->shaped.size())) return nullptr;
    return b->shaped[static_cast<size_t>(childIndex)];
  }
  return b->shaped.front();
}

BodySlot* PhysicsWorld::Impl::BodyOf(const btCollisionObject* o) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kOwnerBody) return static_cast<BodySlot*>(o->getUserPointer());
  if (o->getUserIndex() == kOwnerCollider) return static_cast<ColliderSlot*>(o->getUserPointer())->body;
  return nullptr;
}

bool PhysicsWorld::Impl::ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
  struct Info {
    int group = 0;
    LayerMask mask = 0;
    bool trigger = false;
    BodySlot* body = nullptr;
    const ColliderSlot* single = nullptr;  // the only collider behind the object, if one
  };
  auto info = [&](const btCollisionObject* o) {
    Info i;
    if (o->getUserIndex() == kOwnerCollider) {
      auto* s = static_cast<const ColliderSlot*>(o->getUserPointer());
      i.group = static_cast<int>(Layers::Bit(s->layer));
      i.mask = rows[s->layer & 31];
      i.trigger = s->trigger;
      i.body = s->body;
      i.single = s;
    } else if (o->getUserIndex() == kOwnerBody) {
      auto* b = static_cast<BodySlot*>(o->getUserPointer());
      i.group = b->group;
      i.mask = b->mask;
      i.body = b;
      i.trigger = b->triggerShape;
      if (b->shaped.size() == 1) i.single = b->shaped.front();
    }
    return i;
  };
  Info a = info(o0), b = info(o1);
  if (!(static_cast<LayerMask>(a.group) & b.mask)) return false;
  if (a.body && a.body == b.body) return false;
  if (a.trigger || b.trigger) {
    if (!a.body && !b.body) return false;
  } else {
    bool dynA = a.body && !a.body->kinematic, dynB = b.body && !b.body->kinematic;
    if (!dynA && !dynB) return false;
  }
  if (!ignoredPairs.empty() && a.single && b.single &&
      ignoredPairs.count(physics_detail::MakeKey(a.single->handle, b.single->handle)))
    return false;
  return true;
}

// ---- Impl: shapes and bodies -------------------------------------------------------

namespace {

// World-space pose of a collider's shape (its object's pose plus the scaled centre).
btTransform ShapePose(const Collider& c) {
  const Transform& t = c.transform();
  Vec3 scale = t.lossyScale();
  Vec3 centre(0);
  switch (c.kind()) {
    case Collider::Kind::Box: centre = static_cast<const BoxCollider&>(c).center(); break;
    case Collider::Kind::Capsule: centre = static_cast<const CapsuleCollider&>(c).center(); break;
    case Collider::Kind::Sphere: centre = static_cast<const SphereCollider&>(c).center(); break;
  }
  Quat q = t.rotation();
  return ToBt(t.position() + q * (centre * scale), q);
}

// The dimensions a shape is built from: half extents (box), radius and whole height
// (capsule, x and y), radius (sphere, x).
Vec3 ShapeDims(const Collider& c) {
  Vec3 s = Abs(c.transform().lossyScale());
  switch (c.kind()) {
    case Collider::Kind::Box: return Abs(static_cast<const BoxCollider&>(c).size() * s) * 0.5f;
    case Collider::Kind::Capsule: {
      auto& cc = static_cast<const CapsuleCollider&>(c);
      return {cc.worldRadius(), cc.worldHeight(), 0};
    }
    case Collider::Kind::Sphere: return {static_cast<const SphereCollider&>(c).worldRadius(), 0, 0};
  }
  return Vec3(0);
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const Vec3& dims) {
  switch (c.kind()) {
    case Collider::Kind::Box: {
      Vec3 half = glm::max(dims, Vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      box->setMargin(BoxMargin(half));
      return box;
    }
    case Collider::Kind::Capsule: {
      float r = std::max(dims.x, 1e-4f);
      float cyl = std::max(dims.y - 2 * r, 0.0f);
      switch (static_cast<const CapsuleCollider&>(c).direction()) {
        case CapsuleCollider::kAxisX: return std::make_unique<btCapsuleShapeX>(r, cyl);
        case CapsuleCollider::kAxisZ: return std::make_unique<btCapsuleShapeZ>(r, cyl);
        default: return std::make_unique<btCapsuleShape>(r, cyl);
      }
    }
    case Collider::Kind::Sphere: return std::make_unique<btSphereShape>(std::max(dims.x, 1e-4f));
  }
  return nullptr;
}

bool NearIdentity(const btTransform& t) {
  return t.getOrigin().length2() < 1e-12f && std::fabs(std::fabs(t.getRotation().w()) - 1.0f) < 1e-7f;
}

btTransform BodyPose(const Rigidbody& rb) {
  const Transform& t = rb.transform();
  return ToBt(t.position(), t.rotation());
}

}  // namespace

// (Re)builds a collider's shape when its size or its object's scale changed. True if it did.
bool PhysicsWorld::Impl::RefreshShape(ColliderSlot& s) {
  Vec3 dims = ShapeDims(*s.collider);
  if (s.shape && !s.shapeDirty && dims == s.builtDims) return false;
  s.shapeDirty = false;
  s.builtDims = dims;
  s.shape = MakeShape(*s.collider, dims);
  if (s.object) {
    bool was = s.inWorld;
    RemoveFromWorld(s);
    s.object->setCollisionShape(s.shape.get());
    if (was) AddToWorld(s);
  }
  return true;
}

void PhysicsWorld::Impl::RebuildBody(BodySlot& b) {
  Rigidbody& rb = *b.rb;
  bool was = b.inWorld;
  RemoveFromWorld(b);

  btTransform pose = BodyPose(rb);
  btTransform inv = pose.inverse();
  btCollisionShape* shape = &emptyShape;
  b.compound.reset();
  b.usesCompound = false;
  b.group = 0;
  b.mask = 0;
  float minExtent = 1e9f;
  b.triggerShape = b.solids.empty() && !b.triggers.empty();
  for (ColliderSlot* t : b.triggers) {
    if (b.triggerShape) {
      RemoveFromWorld(*t);
      t->object.reset();
    } else if (!t->object) {
      MakeOwnObject(*t);
    }
  }
  b.shaped = b.triggerShape ? b.triggers : b.solids;
  if (!b.shaped.empty()) {
    for (ColliderSlot* s : b.shaped) {
      RefreshShape(*s);
      s->version = ChainVersion(s->collider->gameObject(), &rb.gameObject());
      s->childIndex = 0;
      b.group |= static_cast<int>(Layers::Bit(s->layer));
      b.mask |= rows[s->layer & 31];
      btVector3 lo, hi;
      s->shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 ext = (hi - lo) * 0.5f;
      minExtent = std::min({minExtent, ext.x(), ext.y(), ext.z()});
    }
    btTransform first = inv * ShapePose(*b.shaped.front()->collider);
    if (b.shaped.size() == 1 && NearIdentity(first)) {
      shape = b.shaped.front()->shape.get();
    } else {
      b.compound = std::make_unique<btCompoundShape>(b.shaped.size() > 4);
      for (size_t i = 0; i < b.shaped.size(); ++i) {
        b.shaped[i]->childIndex = static_cast<int>(i);
        b.compound->addChildShape(inv * ShapePose(*b.shaped[i]->collider), b.shaped[i]->shape.get());
      }
      shape = b.compound.get();
      b.usesCompound = true;
    }
  }
  b.collides = rb.detectCollisions();
  if (!b.collides) b.group = 0, b.mask = 0;

  btRigidBody& body = *b.body;
  body.setCollisionShape(shape);
  b.kinematic = rb.isKinematic();
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (b.triggerShape) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (b.kinematic) {
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0, btVector3(0, 0, 0));
    b.kinematicTarget = pose;
    body.setMotionState(b.motion.get());
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    body.setCollisionFlags(flags);
    body.setMotionState(nullptr);
    b.appliedMass = -1;  // ApplySettings sets the mass and inertia
    body.setLinearVelocity(ToBt(rb.velocity_));
    body.setAngularVelocity(ToBt(rb.angularVelocity_));
    // Fast bodies (a leaping ninja, a flung part) must not tunnel through thin walls.
    if (minExtent < 1e8f && !b.triggerShape) {
      body.setCcdMotionThreshold(minExtent * 0.5f);
      body.setCcdSweptSphereRadius(minExtent * 0.4f);
    }
  }
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  body.setFriction(b.shaped.empty() ? 0.6f : b.shaped.front()->collider->friction());
  body.setRestitution(b.shaped.empty() ? 0 : b.shaped.front()->collider->bounciness());
  b.version = ChainVersion(rb.gameObject());
  b.shapeDirty = false;
  ApplySettings(b);
  b.configDirty = false;
  (void)was;
  AddToWorld(b);
  body.updateInertiaTensor();
}

// Settings that need no rebuild: gravity, damping, axis locks.
void PhysicsWorld::Impl::ApplySettings(BodySlot& b) {
  b.settingsDirty = false;
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  body.setGravity(rb.useGravity() && !b.kinematic ? ToBt(owner.gravity_) : btVector3(0, 0, 0));
  body.setDamping(DampingFor(rb.drag()), DampingFor(rb.angularDrag()));
  if (!b.kinematic && rb.mass() != b.appliedMass) {
    b.appliedMass = rb.mass();
    float mass = std::max(rb.mass(), 1e-7f);
    btVector3 inertia(0, 0, 0);
    if (body.getCollisionShape() != &emptyShape) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
  }
  RigidbodyConstraints c = rb.constraints();
  body.setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
  body.setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
}

// ---- Impl: sync ----------------------------------------------------------------------

void PhysicsWorld::Impl::SyncTopology() {
  topologyDirty = false;
  std::unordered_map<const SceneObject*, BodySlot*> byObject;
  for (auto& b : bodies)
    if (b->Valid()) byObject[&b->rb->gameObject()] = b.get();
  auto nearestBody = [&](const SceneObject* o) -> BodySlot* {
    for (; o; o = o->parent())
      if (auto it = byObject.find(o); it != byObject.end()) return it->second;
    return nullptr;
  };
  std::vector<BodySlot*> touched;
  for (auto& sp : colliders) {
    ColliderSlot& s = *sp;
    BodySlot* nb = nearestBody(&s.collider->gameObject());
    bool nt = s.collider->isTrigger();
    if (s.attached && nb == s.body && nt == s.trigger) continue;
    if (s.body && !s.trigger) touched.push_back(s.body);
    DetachCollider(s);
    s.body = nb;
    s.trigger = nt;
    s.attached = true;
    s.layer = s.collider->layer();
    RefreshShape(s);
    if (nb) {
      (nt ? nb->triggers : nb->solids).push_back(&s);
      touched.push_back(nb);
    }
    // Static colliders and triggers are Bullet objects of their own (a body's rebuild may
    // take its triggers into its shape).
    if (!nb || nt) MakeOwnObject(s);
  }
  for (auto& b : bodies)
    if (b->shapeDirty || b->configDirty || !b->inWorld) touched.push_back(b.get());
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (BodySlot* b : touched) RebuildBody(*b);
}

void PhysicsWorld::Impl::MakeOwnObject(ColliderSlot& s) {
  RefreshShape(s);
  s.object = std::make_unique<btCollisionObject>();
  s.object->setCollisionShape(s.shape.get());
  s.object->setUserPointer(&s);
  s.object->setUserIndex(kOwnerCollider);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  s.object->setCollisionFlags(flags);
  // Asleep: Bullet then leaves its bounds alone (the sync moves it when code does).
  s.object->setActivationState(ISLAND_SLEEPING);
  s.object->setFriction(s.collider->friction());
  s.object->setRestitution(s.collider->bounciness());
  s.object->setWorldTransform(ShapePose(*s.collider));
  s.version = ChainVersion(s.collider->gameObject());
  AddToWorld(s);
}

BodySlot* PhysicsWorld::Impl::NearestRegisteredBody(const SceneObject& o) const {
  for (const SceneObject* p = &o; p; p = p->parent())
    for (const auto& c : p->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->slot_) return rb->slot_;
  return nullptr;
}

void PhysicsWorld::Impl::Sync() {
  if (topologyDirty) SyncTopology();
  if (!dirty && Transform::globalVersion() == syncedTransforms) return;
  dirty = false;

  // Colliders: layers, sizes, trigger flags and poses of the ones that own their object;
  // child poses of the ones inside a body.
  for (auto& sp : colliders) {
    ColliderSlot& s = *sp;
    if (s.collider->isTrigger() != s.trigger) {
      topologyDirty = true;
      continue;
    }
    int layer = s.collider->layer();
    bool layerChanged = layer != s.layer;
    s.layer = layer;
    if (s.object) {
      uint64_t v = ChainVersion(s.collider->gameObject());
      bool moved = v != s.version;
      if (moved && NearestRegisteredBody(s.collider->gameObject()) != s.body) {
        topologyDirty = true;  // re-parented under (or away from) a body
        continue;
      }
      if (moved || s.shapeDirty) {
        RefreshShape(s);
        s.version = v;
        s.object->setWorldTransform(ShapePose(*s.collider));
        if (s.inWorld) world.updateSingleAabb(s.object.get());
      }
      if (layerChanged) RefreshPairs(s);
    } else if (s.body) {
      BodySlot& b = *s.body;
      uint64_t v = ChainVersion(s.collider->gameObject(), &b.rb->gameObject());
      if (layerChanged || s.shapeDirty) {
        b.shapeDirty = true;
      } else if (v != s.version && !IsUnder(&s.collider->gameObject(), &b.rb->gameObject())) {
        topologyDirty = true;  // re-parented away from its body
      } else if (v != s.version) {
        // An animated child (a rig's capsule) moves inside its body every frame: update
        // the child's pose in place, so the body keeps its contacts.
        s.version = v;
        if (ShapeDims(*s.collider) != s.builtDims) {
          b.shapeDirty = true;
        } else {
          btTransform rel = BodyPose(*b.rb).inverse() * ShapePose(*s.collider);
          if (b.usesCompound) b.compound->updateChildTransform(s.childIndex, rel);
          else if (!NearIdentity(rel)) b.shapeDirty = true;
        }
      }
    }
  }
  if (topologyDirty) SyncTopology();

  for (auto& bp : bodies) {
    BodySlot& b = *bp;
    bool collides = b.rb->detectCollisions();
    if (b.shapeDirty || b.configDirty || b.kinematic != b.rb->isKinematic() || collides != b.collides) {
      RebuildBody(b);
      continue;
    }
    if (b.settingsDirty) ApplySettings(b);
    uint64_t v = ChainVersion(b.rb->gameObject());
    if (v == b.version) continue;
    // Code moved the body's object: teleport it there (a kinematic one without a sweep).
    b.version = v;
    btTransform pose = BodyPose(*b.rb);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.kinematicTarget = pose;
    b.body->updateInertiaTensor();
    if (b.inWorld) world.updateSingleAabb(b.body.get());
  }
  SyncJoints();
  syncedTransforms = Transform::globalVersion();
}

void PhysicsWorld::Impl::SyncJoints() {
  std::unordered_map<const Rigidbody*, BodySlot*> byRb;
  bool any = false;
  for (auto& j : joints) any |= j->dirty;
  if (!any) return;
  for (auto& b : bodies) byRb[b->rb] = b.get();
  for (auto& jp : joints) {
    JointSlot& j = *jp;
    if (!j.dirty) continue;
    DropConstraint(j);
    CharacterJoint& cj = *j.joint;
    Rigidbody* ra = cj.GetComponent<Rigidbody>();
    Rigidbody* rbB = cj.connectedBody.Get();
    auto ia = ra ? byRb.find(ra) : byRb.end();
    if (ia == byRb.end()) continue;  // waits for its body
    BodySlot* sb = nullptr;
    if (rbB) {
      auto ib = byRb.find(rbB);
      if (ib == byRb.end()) continue;
      sb = ib->second;
    }
    j.a = ia->second;
    j.b = sb;
    j.dirty = false;
    // The joint frame: x along the twist axis, y along the swing axis, centred on the
    // anchor; rotated so the twist range is symmetric, as Bullet's cone limits are.
    Vec3 x = Normalized(cj.axis);
    if (x == Vec3(0)) x = Vec3(1, 0, 0);
    Vec3 y = Normalized(cj.swingAxis - x * glm::dot(cj.swingAxis, x));
    if (y == Vec3(0)) y = Normalized(glm::cross(x, std::fabs(x.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0)));
    Vec3 z = glm::cross(x, y);
    Vec3 scale = cj.transform().lossyScale();
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    float mid = (cj.lowTwistLimit + cj.highTwistLimit) * 0.5f * kDeg2Rad;
    btMatrix3x3 twist(btQuaternion(btVector3(1, 0, 0), mid));
    btTransform frameA(basis * twist, ToBt(cj.anchor * scale));
    btTransform worldFrame = j.a->body->getWorldTransform() * frameA;
    // Without a connected body the joint holds on to the world where the anchor is now.
    btRigidBody& other = sb ? *sb->body : btTypedConstraint::getFixedBody();
    btTransform frameB = other.getWorldTransform().inverse() * worldFrame;
    auto c = std::make_unique<btConeTwistConstraint>(*j.a->body, other, frameA, frameB);
    float halfTwist = std::fabs(cj.highTwistLimit - cj.lowTwistLimit) * 0.5f * kDeg2Rad;
    c->setLimit(std::max(cj.swing2Limit, 0.1f) * kDeg2Rad, std::max(cj.swing1Limit, 0.1f) * kDeg2Rad,
                std::max(halfTwist, 0.001f));
    world.addConstraint(c.get(), !cj.enableCollision);
    j.constraint = std::move(c);
  }
}

// ---- Impl: stepping ------------------------------------------------------------------

void PhysicsWorld::Impl::ApplyPending(BodySlot& b, float dt) {
  Rigidbody& rb = *b.rb;
  if (b.kinematic) {
    if (b.movePositionSet || b.moveRotationSet) {
      btTransform t = b.body->getWorldTransform();
      if (b.movePositionSet) t.setOrigin(ToBt(b.movePosition));
      if (b.moveRotationSet) t.setRotation(ToBt(b.moveRotation));
      b.kinematicTarget = t;
    } else {
      b.kinematicTarget = b.body->getWorldTransform();
    }
    b.ClearForces();
    return;
  }
  if (b.movePositionSet || b.moveRotationSet) {
    btTransform t = b.body->getWorldTransform();
    if (b.movePositionSet) t.setOrigin(ToBt(b.movePosition));
    if (b.moveRotationSet) t.setRotation(ToBt(b.moveRotation));
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.body->updateInertiaTensor();
    b.movePositionSet = b.moveRotationSet = false;
  }
  float m = std::max(rb.mass(), 1e-7f);
  Vec3 v = rb.velocity_ + (b.force / m + b.acceleration) * dt + b.impulse / m + b.velocityChange;
  Vec3 w = rb.angularVelocity_ + b.angularAcceleration * dt + b.angularVelocityChange;
  Vec3 angularPush = b.torque * dt + b.angularImpulse;
  if (angularPush != Vec3(0)) w += FromBt(b.body->getInvInertiaTensorWorld() * ToBt(angularPush));
  b.ClearForces();
  rb.velocity_ = MaskLinear(v, rb.constraints());
  rb.angularVelocity_ = MaskAngular(w, rb.constraints());
  b.body->setLinearVelocity(ToBt(rb.velocity_));
  b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
}

// After the step: the body moves its object; frozen axes are held exactly.
void PhysicsWorld::Impl::WriteBack(BodySlot& b, const btTransform& before) {
  Rigidbody& rb = *b.rb;
  RigidbodyConstraints c = rb.constraints();
  btTransform t = b.body->getWorldTransform();
  bool snapped = false;
  btVector3 o = t.getOrigin();
  for (int axis = 0; axis < 3; ++axis) {
    if (c & (kFreezePositionX << axis)) {
      o[axis] = before.getOrigin()[axis];
      snapped = true;
    }
  }
  t.setOrigin(o);
  bool turned = false;
  if ((c & kFreezeRotation) == kFreezeRotation) {
    t.setBasis(before.getBasis());
    snapped = turned = true;
  }
  if (snapped) {
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    if (turned) b.body->updateInertiaTensor();
  }
  rb.velocity_ = MaskLinear(FromBt(b.body->getLinearVelocity()), c);
  rb.angularVelocity_ = MaskAngular(FromBt(b.body->getAngularVelocity()), c);
  b.body->setLinearVelocity(ToBt(rb.velocity_));
  b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
  rb.transform().SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
  b.version = ChainVersion(rb.gameObject());
}

Vec3 PhysicsWorld::Impl::MaskLinear(Vec3 v, RigidbodyConstraints c) {
  if (c & kFreezePositionX) v.x = 0;
  if (c & kFreezePositionY) v.y = 0;
  if (c & kFreezePositionZ) v.z = 0;
  return v;
}

Vec3 PhysicsWorld::Impl::MaskAngular(Vec3 w, RigidbodyConstraints c) {
  if (c & kFreezeRotationX) w.x = 0;
  if (c & kFreezeRotationY) w.y = 0;
  if (c & kFreezeRotationZ) w.z = 0;
  return w;
}

void PhysicsWorld::Impl::Step(float dt) {
  Sync();
  befores.resize(bodies.size());
  for (size_t i = 0; i < bodies.size(); ++i) {
    befores[i] = bodies[i]->body->getWorldTransform();
    ApplyPending(*bodies[i], dt);
  }
  world.stepSimulation(dt, 0, dt);
  for (size_t i = 0; i < bodies.size(); ++i) {
    BodySlot& b = *bodies[i];
    if (!b.kinematic) {
      WriteBack(b, befores[i]);
    } else if (b.movePositionSet || b.moveRotationSet) {
      const btTransform& t = b.body->getWorldTransform();
      b.rb->transform().SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
      b.version = ChainVersion(b.rb->gameObject());
      b.movePositionSet = b.moveRotationSet = false;
    }
  }
  syncedTransforms = Transform::globalVersion();
  dirty = true;  // triggers riding on bodies follow them at the next sync
}

// ---- PhysicsWorld --------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {
  if (g_world) Log::Warn("a second physics world replaces the first");
  g_world = this;
}

PhysicsWorld::~PhysicsWorld() {
  impl_.reset();
  if (g_world == this) g_world = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return g_world; }

void PhysicsWorld::SetGravity(const Vec3& g) {
  gravity_ = g;
  for (auto& b : impl_->bodies) b->settingsDirty = true;
  impl_->dirty = true;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    Log::Error("IgnoreLayerCollision: layer out of range (", a, ", ", b, ")");
    return;
  }
  if (GetIgnoreLayerCollision(a, b) == ignore) return;
  auto& ra = impl_->rows[a];
  auto& rbits = impl_->rows[b];
  if (ignore) {
    ra &= ~Layers::Bit(b);
    rbits &= ~Layers::Bit(a);
  } else {
    ra |= Layers::Bit(b);
    rbits |= Layers::Bit(a);
  }
  for (auto& body : impl_->bodies) body->shapeDirty = true;  // group masks are rebuilt
  impl_->RefreshAllPairs();
  impl_->dirty = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return !impl_->LayersCollide(a, b);
}

LayerMask PhysicsWorld::CollisionMask(int layer) const {
  if (layer < 0 || layer >= 32) return 0;
  return impl_->rows[layer];
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  auto key = physics_detail::MakeKey(a->handle(), b->handle());
  if (ignore) impl_->ignoredPairs.insert(key);
  else impl_->ignoredPairs.erase(key);
  for (Collider* c : {a, b}) {
    if (!c->slot_) continue;
    if (c->slot_->object) impl_->RefreshPairs(*c->slot_);
    else if (c->slot_->body) impl_->RefreshPairs(*c->slot_->body);
  }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider* a, const Collider* b) const {
  if (!a || !b) return false;
  return impl_->ignoredPairs.count(physics_detail::MakeKey(a->handle(), b->handle())) > 0;
}

void PhysicsWorld::Simulate(float dt) {
  if (!(dt > 0)) return;
  if (impl_->stepping) {
    Log::Error("Physics::Simulate called from inside a physics callback; ignored");
    return;
  }
  impl_->stepping = true;
  impl_->Step(dt);
  ++stepCount_;
  impl_->GatherAndDeliver();
  impl_->stepping = false;
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }

}  // namespace engine
