// Bringing Bullet in line with the scene: shapes built from colliders, bodies built from
// their colliders and settings, and the sync that runs before every step and query
// (attachments, sizes, layers, poses moved by code, joints).

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_glue.h"

namespace engine {

using physics_detail::BodySlot;
using physics_detail::ColliderSlot;
using physics_detail::JointSlot;
using physics_detail::kOwnerCollider;

namespace {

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

// World-space pose of a collider's shape (its object's pose plus the scaled centre).
btTransform ShapePose(const Collider& c) {
  const Transform& t = c.transform();
  Vec3 scale = t.lossyScale();
  Vec3 centre(0);
  switch (c.kind()) {
    case Collider::Kind::Box:
      centre = static_cast<const BoxCollider&>(c).center();
      break;
    case Collider::Kind::Capsule:
      centre = static_cast<const CapsuleCollider&>(c).center();
      break;
    case Collider::Kind::Sphere:
      centre = static_cast<const SphereCollider&>(c).center();
      break;
  }
  Quat q = t.rotation();
  return ToBt(t.position() + q * (centre * scale), q);
}

// The dimensions a shape is built from: half extents (box), radius and whole height
// (capsule, x and y), radius (sphere, x).
Vec3 ShapeDims(const Collider& c) {
  Vec3 s = Abs(c.transform().lossyScale());
  switch (c.kind()) {
    case Collider::Kind::Box:
      return Abs(static_cast<const BoxCollider&>(c).size() * s) * 0.5f;
    case Collider::Kind::Capsule: {
      auto& cc = static_cast<const CapsuleCollider&>(c);
      return {cc.worldRadius(), cc.worldHeight(), 0};
    }
    case Collider::Kind::Sphere:
      return {static_cast<const SphereCollider&>(c).worldRadius(), 0, 0};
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
        case CapsuleCollider::kAxisX:
          return std::make_unique<btCapsuleShapeX>(r, cyl);
        case CapsuleCollider::kAxisZ:
          return std::make_unique<btCapsuleShapeZ>(r, cyl);
        default:
          return std::make_unique<btCapsuleShape>(r, cyl);
      }
    }
    case Collider::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(dims.x, 1e-4f));
  }
  return nullptr;
}

bool NearIdentity(const btTransform& t) {
  return t.getOrigin().length2() < 1e-12f &&
         std::fabs(std::fabs(t.getRotation().w()) - 1.0f) < 1e-7f;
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
        b.compound->addChildShape(inv * ShapePose(*b.shaped[i]->collider),
                                  b.shaped[i]->shape.get());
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
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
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
    if (body.getCollisionShape() != &emptyShape)
      body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
  }
  RigidbodyConstraints c = rb.constraints();
  body.setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1,
                                 c & kFreezePositionZ ? 0 : 1));
  body.setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1,
                                  c & kFreezeRotationZ ? 0 : 1));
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
  // Rebuilt in registration order: the order bodies enter Bullet decides the solver's
  // order, and with it the exact numbers of a run.
  for (auto& b : bodies)
    if (b->shapeDirty || b->configDirty || !b->inWorld ||
        std::find(touched.begin(), touched.end(), b.get()) != touched.end())
      RebuildBody(*b);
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

// One collider's layer, size, trigger flag and pose. Sets topologyDirty (and leaves the
// collider as it is) when it has to be attached anew.
void PhysicsWorld::Impl::SyncCollider(ColliderSlot& s) {
  if (s.collider->isTrigger() != s.trigger) {
    topologyDirty = true;
    return;
  }
  int layer = s.collider->layer();
  bool layerChanged = layer != s.layer;
  s.layer = layer;
  if (s.object) {
    uint64_t v = ChainVersion(s.collider->gameObject());
    bool moved = v != s.version;
    if (moved && NearestRegisteredBody(s.collider->gameObject()) != s.body) {
      topologyDirty = true;  // re-parented under (or away from) a body
      return;
    }
    if (moved || s.shapeDirty) {
      RefreshShape(s);
      s.version = v;
      s.object->setWorldTransform(ShapePose(*s.collider));
      if (s.inWorld) UpdateAabb(s.object.get());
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
        if (b.usesCompound)
          b.compound->updateChildTransform(s.childIndex, rel);
        else if (!NearIdentity(rel))
          b.shapeDirty = true;
      }
    }
  }
}

// A body's settings, and its pose when code moved its object.
void PhysicsWorld::Impl::SyncBody(BodySlot& b) {
  bool collides = b.rb->detectCollisions();
  if (b.shapeDirty || b.configDirty || b.kinematic != b.rb->isKinematic() ||
      collides != b.collides) {
    RebuildBody(b);
    return;
  }
  if (b.settingsDirty) ApplySettings(b);
  uint64_t v = ChainVersion(b.rb->gameObject());
  if (v == b.version) return;
  // Code moved the body's object: teleport it there (a kinematic one without a sweep).
  b.version = v;
  btTransform pose = BodyPose(*b.rb);
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.kinematicTarget = pose;
  b.body->updateInertiaTensor();
  if (b.inWorld) UpdateAabb(b.body.get());
  // A moving body's cached contact points would outlive the jump: carried up through a
  // floor, it would go on touching the floor's underside by its old points. Kinematic
  // bodies are moved by code every step and keep theirs for the bodies resting on them.
  if (b.inWorld && !b.rb->isKinematic() && b.body->getBroadphaseHandle())
    world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
        b.body->getBroadphaseHandle(), world.getDispatcher());
}

// Nothing but poses changed since the last sync (or the step), and the list of changed
// transforms says which: the sync need look only at what those carry.
bool PhysicsWorld::Impl::OnlyPosesChanged() const {
  return !dirty && SceneObject::structureVersion() == syncedStructure &&
         SceneObject::layersVersion() == syncedLayers &&
         Transform::changesEpoch() == changesEpoch && !Transform::changesOverflowed();
}

void PhysicsWorld::Impl::Sync() {
  if (topologyDirty) SyncTopology();
  if (OnlyPosesChanged() && SyncMoved()) return;
  dirty = false;
  SyncAll();
}

void PhysicsWorld::Impl::SyncAll() {
  // Colliders: layers, sizes, trigger flags and poses of the ones that own their object;
  // child poses of the ones inside a body.
  for (auto& sp : colliders) SyncCollider(*sp);
  if (topologyDirty) SyncTopology();
  for (auto& bp : bodies) SyncBody(*bp);
  SyncJoints();
  SyncDone();
}

void PhysicsWorld::Impl::SyncDone() {
  movedByStep.clear();
  syncedTransforms = Transform::globalVersion();
  syncedStructure = SceneObject::structureVersion();
  syncedLayers = SceneObject::layersVersion();
  Transform::ClearChanges();
  changesEpoch = Transform::changesEpoch();
}

// The colliders and bodies that code or the last step may have moved, in the order a whole
// sync takes them (colliders, then bodies, each by registration), so Bullet sees the same
// calls in the same order. False, with the rest left to a whole sync, when the moved part
// of the scene is not small or a collider must be attached anew.
bool PhysicsWorld::Impl::SyncMoved() {
  if (Transform::globalVersion() == syncedTransforms && movedByStep.empty()) return true;
  std::vector<ColliderSlot*>& cs = movedColliders;
  std::vector<BodySlot*>& bs = movedBodies;
  cs.clear();
  bs.clear();
  // The step moved these bodies' objects: what rides on them is a trigger, or a body
  // below (carried by its parent's move).
  for (BodySlot* b : movedByStep) {
    for (ColliderSlot* t : b->triggers)
      if (t->object) cs.push_back(t);
    if (b->owner->parent()) bs.push_back(b);
  }
  // Code moved these: everything below them moved with them. A transform below another
  // listed one is covered by that one's walk.
  size_t budget = colliders.size() + bodies.size() + 64;
  std::vector<const SceneObject*>& stack = walkStack;
  stack.clear();
  for (Transform* t : Transform::changes()) {
    if (!t) continue;
    bool covered = false;
    for (const Transform* p = t->parent(); p && !covered; p = p->parent()) covered = p->InChanges();
    if (covered) continue;
    stack.push_back(&t->gameObject());
    while (!stack.empty()) {
      const SceneObject* o = stack.back();
      stack.pop_back();
      if (budget-- == 0) return false;
      if (auto it = slotsOf.find(o); it != slotsOf.end()) {
        cs.insert(cs.end(), it->second.colliders.begin(), it->second.colliders.end());
        bs.insert(bs.end(), it->second.bodies.begin(), it->second.bodies.end());
      }
      for (const auto& ch : o->children()) stack.push_back(ch.get());
    }
  }
  // A collider inside a body can leave its body needing a rebuild.
  for (ColliderSlot* c : cs)
    if (c->body && !c->object) bs.push_back(c->body);
  auto byOrder = [](const auto* a, const auto* b) { return a->order < b->order; };
  auto sameSlot = [](const auto* a, const auto* b) { return a == b; };
  std::sort(cs.begin(), cs.end(), byOrder);
  cs.erase(std::unique(cs.begin(), cs.end(), sameSlot), cs.end());
  std::sort(bs.begin(), bs.end(), byOrder);
  bs.erase(std::unique(bs.begin(), bs.end(), sameSlot), bs.end());
  for (ColliderSlot* c : cs) SyncCollider(*c);
  if (topologyDirty) return false;
  for (BodySlot* b : bs) SyncBody(*b);
  SyncDone();
  return true;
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
    if (y == Vec3(0))
      y = Normalized(glm::cross(x, std::fabs(x.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0)));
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
    c->setLimit(std::max(cj.swing2Limit, 0.1f) * kDeg2Rad,
                std::max(cj.swing1Limit, 0.1f) * kDeg2Rad, std::max(halfTwist, 0.001f));
    world.addConstraint(c.get(), !cj.enableCollision);
    j.constraint = std::move(c);
  }
}

}  // namespace engine
