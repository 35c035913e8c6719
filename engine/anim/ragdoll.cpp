/*
 * A table of eleven body definitions is turned into rigidbodies, colliders and joints on the bone
 * objects of a built rig. Build fills two parallel lists of references in table order, and the
 * later calls loop over those lists, skipping entries that have become null. The bodies start
 * kinematic; a force or a copied velocity makes them physical, and SetKinematic(true) hands them
 * back. Each fixed step and each frame then end by clamping the bodies to a depth range, either
 * the ragdoll's own or the one the shared DepthRange callback reports.
 */
#include "engine/anim/ragdoll.h"

#include <algorithm>
#include <stdexcept>

#include "engine/anim/animator.h"
#include "engine/anim/rig.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

enum class Shape { Box, Capsule, Sphere };

struct BodyDef {
  Bone bone;
  int parent;  // index into the table, -1 for the hips
  Shape shape;
  float mass;
  // Joint limits in degrees: twist about `axis`, swings about `swing` and axis x swing.
  Vec3 axis;
  // With the twist about y and the swing about x, the second swing goes about their cross product,
  // z. swing1 limits the first of these and swing2 the other.
  Vec3 swing;
  float lowTwist, highTwist, swing1, swing2;
};

// Masses add up to about 100 kg and air drag is high, so the blows of the game (impulses
// of about 100 on every body) throw a figure a few metres rather than across the room.
const std::vector<BodyDef>& Defs() {
  // Row order matters: `parent` is a row number, and Build looks it up among the bodies made so
  // far, so a parent row must come first. LeftLowerArm's 3, for instance, is the LeftUpperArm row.
  // Inserting a row means renumbering the parents after it. Elbows and knees twist about x to act
  // as hinges, with opposite wide ranges (-140 to 5 and -5 to 140) because they fold in opposite
  // directions.
  static const std::vector<BodyDef> defs = {
      {Bone::Hips, -1, Shape::Box, 14, {0, 1, 0}, {1, 0, 0}, -10, 10, 10, 10},
      {Bone::Spine2, 0, Shape::Box, 14, {0, 1, 0}, {1, 0, 0}, -20, 20, 30, 20},
      {Bone::Head, 1, Shape::Sphere, 7, {0, 1, 0}, {1, 0, 0}, -40, 40, 35, 25},
      {Bone::LeftUpperArm, 1, Shape::Capsule, 7, {0, 1, 0}, {1, 0, 0}, -60, 60, 80, 70},
      {Bone::LeftLowerArm, 3, Shape::Capsule, 6, {1, 0, 0}, {0, 1, 0}, -140, 5, 10, 10},
      {Bone::RightUpperArm, 1, Shape::Capsule, 7, {0, 1, 0}, {1, 0, 0}, -60, 60, 80, 70},
      {Bone::RightLowerArm, 5, Shape::Capsule, 6, {1, 0, 0}, {0, 1, 0}, -140, 5, 10, 10},
      {Bone::LeftUpperLeg, 0, Shape::Capsule, 11, {0, 1, 0}, {1, 0, 0}, -20, 20, 70, 30},
      {Bone::LeftLowerLeg, 7, Shape::Capsule, 9, {1, 0, 0}, {0, 1, 0}, -5, 140, 8, 8},
      {Bone::RightUpperLeg, 0, Shape::Capsule, 11, {0, 1, 0}, {1, 0, 0}, -20, 20, 70, 30},
      {Bone::RightLowerLeg, 9, Shape::Capsule, 9, {1, 0, 0}, {0, 1, 0}, -5, 140, 8, 8},
  };
  return defs;
}

}  // namespace

// Derived from the same table as the bodies, so entry i here is the bone of entry i in
// rigidbodies() and objects().
const std::vector<Bone>& Ragdoll::BodyBones() {
  static const std::vector<Bone> bones = [] {
    std::vector<Bone> out;
    for (const auto& d : Defs()) out.push_back(d.bone);
    return out;
  }();
  return bones;
}

// The rig must be built first, since the bone objects and the look's proportions are both needed;
// otherwise this throws. Sizes are read once, so a later change of look does not resize the
// colliders.
void Ragdoll::Build(Rig& rig, int layer) {
  if (!rig.built())
    throw std::invalid_argument("Ragdoll::Build on '" + gameObject().name() +
                                "': the rig is not built");
  const RigProportions& b = rig.look()->body;
  rig_ = &rig;
  rigidbodies_.clear();
  objects_.clear();
  Construction construction;  // joints must see their connected bodies when they start
  std::vector<Collider*> colliders;
  for (const BodyDef& d : Defs()) {
    SceneObject* o = rig.boneObject(d.bone);
    if (!o)
      throw std::invalid_argument("Ragdoll::Build on '" + gameObject().name() + "': missing bone " +
                                  std::string(BoneName(d.bone)));
    o->SetLayer(layer);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetMass(d.mass);
    rb->SetDrag(0.6f);
    rb->SetAngularDrag(1.5f);
    // Matches `kinematic_ = true` at the end of the build: animation drives the bones until
    // something asks for physics.
    rb->SetIsKinematic(true);
    Collider* col = nullptr;
    switch (d.bone) {
      case Bone::Hips: {
        auto* box = o->AddComponent<BoxCollider>();
        box->SetCenter({0, 0, 0});
        box->SetSize({b.hipWidth + 0.12f, 0.2f, 0.2f});
        col = box;
        break;
      }
      case Bone::Spine2: {
        auto* box = o->AddComponent<BoxCollider>();
        box->SetCenter({0, b.chest * 0.45f, 0});
        box->SetSize({b.shoulderWidth - 0.1f, b.chest + 0.06f, 0.22f});
        col = box;
        break;
      }
      case Bone::Head: {
        auto* s = o->AddComponent<SphereCollider>();
        // Centre height equals radius, so the sphere rests on the bone's origin: a head of 0.24
        // gives a radius of 0.12 and covers y from 0 to 0.24.
        s->SetCenter({0, b.head * 0.5f, 0});
        s->SetRadius(b.head * 0.5f);
        col = s;
        break;
      }
      default: {
        bool arm = d.bone == Bone::LeftUpperArm || d.bone == Bone::RightUpperArm ||
                   d.bone == Bone::LeftLowerArm || d.bone == Bone::RightLowerArm;
        bool lower = d.bone == Bone::LeftLowerArm || d.bone == Bone::RightLowerArm ||
                     d.bone == Bone::LeftLowerLeg || d.bone == Bone::RightLowerLeg;
        // Hands and feet have no bodies of their own, so the lower limb's capsule is lengthened to
        // cover them. A lower arm of 0.26 with a hand of 0.1 gives 0.36.
        float len = arm ? (lower ? b.lowerArm + b.hand : b.upperArm)
                        : (lower ? b.lowerLeg + b.ankle : b.upperLeg);
        float radius = arm ? b.limb * 0.5f : b.limb * 0.62f;
        auto* cap = o->AddComponent<CapsuleCollider>();
        cap->SetDirection(CapsuleCollider::kAxisY);
        // Limbs hang along -y from their joint, so the centre lies half a length below the bone's
        // origin: -0.18 for a length of 0.36.
        cap->SetCenter({0, -len * 0.5f, 0});
        cap->SetRadius(radius);
        cap->SetHeight(len + radius);
        col = cap;
        break;
      }
    }
    col->SetFriction(0.8f);
    colliders.push_back(col);
    // The hips have no parent row and get no joint; they are the free root the other bodies hang
    // from.
    if (d.parent >= 0) {
      auto* j = o->AddComponent<CharacterJoint>();
      j->connectedBody = rigidbodies_[static_cast<size_t>(d.parent)];
      // The joint sits at the bone's own origin, which is where the limb meets its parent.
      j->anchor = Vec3(0);
      j->axis = d.axis;
      j->swingAxis = d.swing;
      j->lowTwistLimit = d.lowTwist;
      j->highTwistLimit = d.highTwist;
      j->swing1Limit = d.swing1;
      j->swing2Limit = d.swing2;
    }
    // Appended once per row without skipping any, which keeps the list index equal to the row
    // number that `parent` uses.
    rigidbodies_.emplace_back(rb);
    objects_.emplace_back(o);
  }
  // The parts overlap at the joints; letting them collide would only make them fight.
  for (size_t i = 0; i < colliders.size(); ++i)
    for (size_t k = i + 1; k < colliders.size(); ++k)
      Physics::IgnoreCollision(colliders[i], colliders[k]);
  kinematic_ = true;
}

// The root is stored so that OnCreate can repeat the pairing. Calling this again with another root
// replaces the stored one but does not undo the pairs already ignored.
void Ragdoll::IgnoreCollisionsWith(SceneObject& root) {
  ignoreRoot_ = &root;
  std::vector<Collider*> own;
  for (const auto& o : objects_)
    if (o)
      for (Collider* c : o->GetComponents<Collider>()) own.push_back(c);
  for (Collider* other : root.GetComponentsInChildren<Collider>(true)) {
    // The bones may themselves sit under `root`. Skipping them avoids pairing a collider with
    // itself; Build has already handled bone against bone.
    if (std::find(own.begin(), own.end(), other) != own.end()) continue;
    for (Collider* c : own) Physics::IgnoreCollision(c, other);
  }
}

Transform* Ragdoll::Spine2() const { return rig_ ? rig_->bone(Bone::Spine2) : nullptr; }
Transform* Ragdoll::Spine2IK() const { return rig_ ? rig_->bone(Bone::Spine2IK) : nullptr; }
Transform* Ragdoll::Hips() const { return rig_ ? rig_->bone(Bone::Hips) : nullptr; }
Rig* Ragdoll::rig() const { return rig_.Get(); }

// Creation forces the bodies kinematic, so a switch to physical made before this point does not
// last.
void Ragdoll::OnCreate() {
  SetKinematic(true);
  if (ignoreRoot_) IgnoreCollisionsWith(*ignoreRoot_);
}

void Ragdoll::SetKinematic(bool kinematic) {
  kinematic_ = kinematic;
  for (const auto& rb : rigidbodies_)
    if (rb) rb->SetIsKinematic(kinematic);
}

// Bodies are made physical before the impulse so that it acts on simulated bodies. Each one takes
// the whole force rather than a share, so lighter parts gain more speed: 100 changes a 14 kg chest
// by about 7 m/s and a 7 kg head by about 14.
void Ragdoll::AddForce(const Vec3& force) {
  SetKinematic(false);
  for (const auto& rb : rigidbodies_)
    if (rb) rb->AddForce(force, ForceMode::Impulse);
}

void Ragdoll::SetForceRigidbody(const Rigidbody* source) {
  SetKinematic(false);
  // A null source still leaves the figure physical, with the bodies' velocities not set here.
  if (!source) return;
  for (const auto& rb : rigidbodies_) {
    if (!rb) continue;
    rb->SetVelocity(source->velocity());
    rb->SetAngularVelocity(source->angularVelocity());
  }
}

void Ragdoll::ZeroVelocity() {
  for (const auto& rb : rigidbodies_) {
    if (!rb) continue;
    rb->SetVelocity(Vec3(0));
    rb->SetAngularVelocity(Vec3(0));
  }
}

void Ragdoll::SetMask(int layer) {
  for (const auto& o : objects_)
    if (o) o->SetLayer(layer);
}

void Ragdoll::SetDepthRange(float minZ, float maxZ) {
  ownRange_ = true;
  // The bounds may come in either order: (3, -1) is stored as -1 to 3. This range wins over the
  // room's until ClearDepthRange.
  minZ_ = std::min(minZ, maxZ);
  maxZ_ = std::max(minZ, maxZ);
}

void Ragdoll::FixedUpdate() {
  // Physical bodies under a running animator (a respawned figure keeps its bodies
  // physical) are put back on the animated pose every frame; without this they would
  // gather speed from gravity step after step and hit things at that speed.
  if (!kinematic_) {
    Animator* a = GetComponent<Animator>();
    // The animator may sit on the rig's object instead of the ragdoll's.
    if (!a && rig_) a = rig_->GetComponent<Animator>();
    if (a && a->isActiveAndEnabled()) ZeroVelocity();
  }
  ClampDepth();
}

// Again after the frame's steps, so what is drawn never sticks out of the room.
void Ragdoll::Update() { ClampDepth(); }

void Ragdoll::ClampDepth() {
  float lo = minZ_, hi = maxZ_;
  if (!ownRange_) {
    // With no callback, or one that returns false, there is no room to keep to and the bodies stay
    // where they are.
    if (!DepthRange || !DepthRange(lo, hi)) return;
    if (lo > hi) std::swap(lo, hi);
  }
  for (const auto& rb : rigidbodies_) {
    if (!rb) continue;
    Vec3 p = rb->position();
    // Bodies already in range are left alone, so the simulation is not disturbed by needless
    // position writes.
    if (p.z >= lo && p.z <= hi) continue;
    p.z = std::clamp(p.z, lo, hi);
    rb->SetPosition(p);
    if (!rb->isKinematic()) {
      Vec3 v = rb->velocity();
      // Cancelling the depth speed stops the body from pressing outwards again on the next step; x
      // and y are kept, so it can still fall or slide along the boundary.
      v.z = 0;
      rb->SetVelocity(v);
    }
  }
}

}  // namespace engine
