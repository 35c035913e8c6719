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

// The constructor points this at the newest world. The destructor clears it only if it still names
// the dying one, so destroying a replaced world leaves its successor installed.
PhysicsWorld* g_world = nullptr;

// Kinematic bodies are driven by the pose the scene (or MovePosition) sets.
class KinematicMotion : public btMotionState {
 public:
  explicit KinematicMotion(BodySlot& slot) : slot_(slot) {}
  // Bullet asks for this pose while stepping. ApplyPending fills kinematicTarget beforehand, so
  // the slot must outlive this object and the target must be current before the step.
  void getWorldTransform(btTransform& t) const override { t = slot_.kinematicTarget; }
  // Left empty because the pose of a kinematic body flows one way, into Bullet.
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

// An object counts as under itself. A null object or a null ancestor gives false, since the loop
// ends before null is ever compared.
bool IsUnder(const SceneObject* o, const SceneObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// Sums version + 1 over the object and its ancestors, leaving out `stop`. Versions 3 and 5 give 4
// + 6 = 10. The + 1 makes an ancestor with version 0 count too, so lengthening the chain also
// changes the sum.
uint64_t ChainVersion(const SceneObject& o, const SceneObject* stop) {
  uint64_t v = 0;
  for (const SceneObject* p = &o; p && p != stop; p = p->parent())
    v += p->transform().version() + 1;
  return v;
}

// ---- Impl: construction ------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
  for (auto& r : rows) r = Layers::kAll;
  filter = std::make_unique<PairFilter>(*this);
  // The cache keeps only a raw pointer, so the filter has to live as long as it is installed; the
  // destructor uninstalls it.
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
  // Positions are read back right after each step; no interpolation between steps.
  world.setLatencyMotionStateInterpolation(false);
  world.setGravity(btVector3(0, 0, 0));  // every body carries its own gravity
  // Split impulse resolves penetration apart from the real velocities, so pushing shapes out of
  // each other does not add speed that WriteBack would then store in the Rigidbody.
  world.getSolverInfo().m_splitImpulse = true;
  // Static shapes only change when code moves them, and the sync updates those itself.
  world.setForceUpdateAllAabbs(false);
  // Let the tree of moving shapes (shells) stay balanced, so short rays stay cheap.
  // Pairs are found once per step for all moved shapes together, not per moved shape:
  // cheaper with many small movers (shells).
  broadphase.m_deferedcollide = true;
}

// Components can outlive the world, so each one's slot_ and world_ are nulled. Constraints leave
// first because they refer to bodies, and the slots are freed only after everything is out of
// Bullet.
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
  // A component that has a slot is already registered, so a second call does nothing.
  if (c->slot_) return;
  auto s = std::make_unique<ColliderSlot>();
  s->collider = c;
  s->handle = c->handle();
  s->order = ++registeredColliders;
  s->owner = &c->gameObject();
  // This raw pointer, like slot_ below, stays valid when the colliders vector grows, because the
  // slot itself sits on the heap behind a unique_ptr.
  slotsOf[s->owner].colliders.push_back(s.get());
  c->slot_ = s.get();
  c->world_ = &owner;
  colliders.push_back(std::move(s));
  // Registration creates no Bullet object. The flags leave that work to the next sync.
  topologyDirty = dirty = true;
}

void PhysicsWorld::Impl::RemoveCollider(Collider* c) {
  ColliderSlot* s = c->slot_;
  if (!s) return;
  // Detaching needs the slot intact, since it may rebuild the body's shape. The slot is freed only
  // at the end, when neither slotsOf nor the component points to it any more.
  DetachCollider(*s);
  EndPairsOf(s->handle);
  if (auto it = slotsOf.find(s->owner); it != slotsOf.end()) {
    std::erase(it->second.colliders, s);
    if (it->second.colliders.empty() && it->second.bodies.empty()) slotsOf.erase(it);
  }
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
  b->order = ++registeredBodies;
  b->owner = &rb->gameObject();
  slotsOf[b->owner].bodies.push_back(b.get());
  // A placeholder with zero mass, no motion state and the empty shape. The body is not in the
  // Bullet world yet at this point.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &emptyShape);
  b->body = std::make_unique<btRigidBody>(info);
  // The pointer is untyped, so the user index must be set with it: ColliderOf, BodyOf and
  // ShouldPair read the index to choose between BodySlot and ColliderSlot before casting.
  b->body->setUserPointer(b.get());
  b->body->setUserIndex(kOwnerBody);
  // Bodies never fall asleep, so the velocities ApplyPending sets before each step are always
  // integrated.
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
  // movedByStep holds raw slot pointers left from the last step; this one would dangle once the
  // slot is freed below.
  std::erase(movedByStep, b);
  if (auto it = slotsOf.find(b->owner); it != slotsOf.end()) {
    std::erase(it->second.bodies, b);
    if (it->second.colliders.empty() && it->second.bodies.empty()) slotsOf.erase(it);
  }
  // Constraints refer to the btRigidBody, so they must go before it does. The joint slots stay
  // registered and are marked dirty.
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
  // Only `dirty` is set, not topologyDirty: a joint does not change which colliders belong to
  // which body.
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
  // Bullet holds a raw pointer to the constraint, so it leaves the world before reset() frees it.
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
    // Has to be asked before the erases below, which remove the evidence. Only a collider that was
    // part of the body's shape forces a rebuild; a trigger listed outside `shaped` does not.
    bool shaped = std::find(b.shaped.begin(), b.shaped.end(), &s) != b.shaped.end();
    std::erase(b.solids, &s);
    std::erase(b.triggers, &s);
    std::erase(b.shaped, &s);
    // The body's shape must not keep a pointer to this collider's shape.
    if (shaped) RebuildBody(b);
  }
  // Must come before object.reset(), which would free an object Bullet and the ray grid still
  // point to.
  RemoveFromWorld(s);
  s.object.reset();
  s.body = nullptr;
  s.attached = false;
}

// ---- Impl: world membership --------------------------------------------------------

void PhysicsWorld::Impl::AddToWorld(BodySlot& b) {
  if (b.inWorld) return;
  b.body->setUserIndex3(b.shaped.empty() ? physics_detail::kShapeless : 0);
  // All group and mask bits are set so that Bullet's own bit test rejects nothing; the choice is
  // left to ShouldPair.
  world.addRigidBody(b.body.get(), -1, -1);
  // A body without a shape is never reported (a shell is a moving point).
  if (!b.shaped.empty()) rayGrid.Add(b.body.get());
  b.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(BodySlot& b) {
  if (!b.inWorld) return;
  world.removeRigidBody(b.body.get());
  // Also runs for shapeless bodies, which AddToWorld did not put in the grid, so Remove has to
  // accept an object it does not hold.
  rayGrid.Remove(b.body.get());
  b.inWorld = false;
}

void PhysicsWorld::Impl::AddToWorld(ColliderSlot& s) {
  // A collider merged into its body's shape has no object of its own and is skipped here.
  if (s.inWorld || !s.object) return;
  world.addCollisionObject(s.object.get(), -1, -1);
  rayGrid.Add(s.object.get());
  s.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(ColliderSlot& s) {
  if (!s.inWorld) return;
  world.removeCollisionObject(s.object.get());
  rayGrid.Remove(s.object.get());
  s.inWorld = false;
}

// Bullet consults the filter when a pair forms, not for pairs it already caches. Taking the body
// out drops its pairs, and putting it back makes ShouldPair decide them afresh.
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
  // Child i of the compound stands for shaped[i], so both must keep the same order. An index
  // outside the list, such as -1, gives null. A body with a single shape ignores the index.
  if (b->usesCompound) {
    if (childIndex < 0 || childIndex >= static_cast<int>(b->shaped.size())) return nullptr;
    return b->shaped[static_cast<size_t>(childIndex)];
  }
  return b->shaped.front();
}

BodySlot* PhysicsWorld::Impl::BodyOf(const btCollisionObject* o) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kOwnerBody) return static_cast<BodySlot*>(o->getUserPointer());
  // A collider with its own object can still belong to a body, as triggers do; the result is null
  // when it has none.
  if (o->getUserIndex() == kOwnerCollider)
    return static_cast<ColliderSlot*>(o->getUserPointer())->body;
  return nullptr;
}

bool PhysicsWorld::Impl::ShouldPair(const btCollisionObject* o0,
                                    const btCollisionObject* o1) const {
  struct Info {
    int group = 0;
    LayerMask mask = 0;
    bool trigger = false;
    BodySlot* body = nullptr;
    const ColliderSlot* single = nullptr;  // the only collider behind the object, if one
  };
  // An object that is neither kind keeps group 0 and mask 0, and so pairs with nothing.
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
      // With several shapes `single` stays null: one ignored collider must not cost the body's
      // other colliders their contacts.
      if (b->shaped.size() == 1) i.single = b->shaped.front();
    }
    return i;
  };
  Info a = info(o0), b = info(o1);
  // A collider on layer 3 has group 8 and passes if the other mask contains bit 8. Testing one
  // direction is enough because IgnoreLayerCollision writes both rows.
  if (!(static_cast<LayerMask>(a.group) & b.mask)) return false;
  if (a.body && a.body == b.body) return false;
  // Two kinematic bodies pair if either is a trigger, but not as two solids, since neither could
  // be pushed.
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

// ---- Impl: stepping ------------------------------------------------------------------

void PhysicsWorld::Impl::ApplyPending(BodySlot& b, float dt) {
  Rigidbody& rb = *b.rb;
  if (b.kinematic) {
    // The move flags stay set on this path. Step checks them after the simulation to write the
    // pose to the scene, and clears them there.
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
    // Starting from the current transform keeps the rotation when only a position was given, and
    // the other way round.
    btTransform t = b.body->getWorldTransform();
    if (b.movePositionSet) t.setOrigin(ToBt(b.movePosition));
    if (b.moveRotationSet) t.setRotation(ToBt(b.moveRotation));
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    // The world-space inertia depends on the rotation, and the torque conversion below reads it.
    b.body->updateInertiaTensor();
    b.movePositionSet = b.moveRotationSet = false;
  }
  // Keeps a zero mass from dividing by zero.
  float m = std::max(rb.mass(), 1e-7f);
  // With mass 2 and dt 0.02, a force of 10 adds 10 / 2 * 0.02 = 0.1 to the speed and an impulse of
  // 10 adds 5. An acceleration of 10 adds 0.2 and a velocity change of 10 adds 10, whatever the
  // mass.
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
    // The three position flags are consecutive bits, so shifting X (2) by the axis gives Y (4) and
    // Z (8).
    if (c & (kFreezePositionX << axis)) {
      // Step took `before` ahead of ApplyPending, so a frozen axis also drops a pending
      // MovePosition along it.
      o[axis] = before.getOrigin()[axis];
      snapped = true;
    }
  }
  t.setOrigin(o);
  bool turned = false;
  // The orientation is restored only when all three axes are frozen. With one or two frozen, only
  // the angular velocity about them is cleared.
  if ((c & kFreezeRotation) == kFreezeRotation) {
    t.setBasis(before.getBasis());
    snapped = turned = true;
  }
  if (snapped) {
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    if (turned) b.body->updateInertiaTensor();
  }
  // Masked again because contacts and joints may have added speed along frozen axes during the
  // step. Bullet and the Rigidbody must end up with the same values.
  rb.velocity_ = MaskLinear(FromBt(b.body->getLinearVelocity()), c);
  rb.angularVelocity_ = MaskAngular(FromBt(b.body->getAngularVelocity()), c);
  b.body->setLinearVelocity(ToBt(rb.velocity_));
  b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
  rb.transform().SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
  // Taken after the transform is written, so the stored version includes the step's own move.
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
  // befores[i] belongs to bodies[i], so the body list must not change until the second loop ends.
  // Callbacks, which could change it, are delivered only after Step returns.
  befores.resize(bodies.size());
  for (size_t i = 0; i < bodies.size(); ++i) {
    befores[i] = bodies[i]->body->getWorldTransform();
    ApplyPending(*bodies[i], dt);
  }
  // Zero substeps makes Bullet advance once by exactly dt, with no time accumulated between calls.
  world.stepSimulation(dt, 0, dt);
  rayGrid.Stale();
  movedByStep.clear();
  for (size_t i = 0; i < bodies.size(); ++i) {
    BodySlot& b = *bodies[i];
    if (!b.triggers.empty() || b.rb->gameObject().parent()) movedByStep.push_back(&b);
    if (!b.kinematic) {
      WriteBack(b, befores[i]);
    } else if (b.movePositionSet || b.moveRotationSet) {
      const btTransform& t = b.body->getWorldTransform();
      b.rb->transform().SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
      b.version = ChainVersion(b.rb->gameObject());
      b.movePositionSet = b.moveRotationSet = false;
    }
  }
  // What the step moved is in Bullet already; movedByStep says what else it may carry.
  syncedTransforms = Transform::globalVersion();
  Transform::ClearChanges();
  changesEpoch = Transform::changesEpoch();
}

// ---- PhysicsWorld --------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {
  if (g_world)
    Log::Warn("a second physics world replaces the first");
  else
    gravity_ = Physics::gravity();  // as set while no world was installed
  // Set last, so that the gravity above is read while no world is installed yet.
  g_world = this;
}

PhysicsWorld::~PhysicsWorld() {
  impl_.reset();
  if (g_world == this) g_world = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return g_world; }

void PhysicsWorld::SetGravity(const Vec3& g) {
  gravity_ = g;
  // Gravity is held per body, so a new value has to reach each of them through its settings.
  for (auto& b : impl_->bodies) b->settingsDirty = true;
  impl_->dirty = true;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    Log::Error("IgnoreLayerCollision: layer out of range (", a, ", ", b, ")");
    return;
  }
  // An unchanged setting returns here and saves rebuilding the pairs of the whole world.
  if (GetIgnoreLayerCollision(a, b) == ignore) return;
  // Both rows change to keep the matrix symmetric: ignoring layers 3 and 5 clears bit 32 in row 3
  // and bit 8 in row 5.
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
  // An invalid layer reads as not ignored, while CollisionMask answers 0 for it.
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
  // The pair is stored by handle, so it can be set before either collider is registered and
  // applies once pairs form.
  if (ignore)
    impl_->ignoredPairs.insert(key);
  else
    impl_->ignoredPairs.erase(key);
  for (Collider* c : {a, b}) {
    if (!c->slot_) continue;
    // A collider with its own object refreshes just that; one merged into a body has to refresh
    // the whole body.
    if (c->slot_->object)
      impl_->RefreshPairs(*c->slot_);
    else if (c->slot_->body)
      impl_->RefreshPairs(*c->slot_->body);
  }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider* a, const Collider* b) const {
  if (!a || !b) return false;
  return impl_->ignoredPairs.count(physics_detail::MakeKey(a->handle(), b->handle())) > 0;
}

void PhysicsWorld::Simulate(float dt) {
  // Written this way round so that NaN is rejected along with zero and negative steps.
  if (!(dt > 0)) return;
  if (impl_->stepping) {
    Log::Error("Physics::Simulate called from inside a physics callback; ignored");
    return;
  }
  // Stays set through delivery, so a hook that calls Simulate is refused instead of starting a
  // nested step. The count rises before delivery, so hooks already see the finished step included.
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
