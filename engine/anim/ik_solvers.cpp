/*
 * Applies the IK maths to scene objects. The setters store handles, which are looked up again on
 * use, so a bone or target destroyed in the meantime reads as null and the component skips its
 * work. Both solvers write rotations only and blend them by weight, from 0 for no effect to 1 for
 * the full result.
 */
#include "engine/anim/ik_solvers.h"

#include <stdexcept>

#include "engine/anim/ik_math.h"
#include "engine/anim/pose.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

Transform* BoneAt(Handle h) {
  auto* o = static_cast<SceneObject*>(Object::Resolve(h));
  return o && !o->IsDestroyed() ? &o->transform() : nullptr;
}

}  // namespace

void FabrikSolver::SetChain(const std::vector<Transform*>& bones) {
  if (bones.size() < 2)
    throw std::invalid_argument("FabrikSolver on '" + gameObject().name() +
                                "': a chain needs two bones");
  chain_.clear();
  for (Transform* t : bones) {
    if (!t)
      throw std::invalid_argument("FabrikSolver on '" + gameObject().name() +
                                  "': missing bone in chain");
    chain_.push_back(t->gameObject().handle());
  }
}

void FabrikSolver::SetTarget(Transform* target) {
  target_ = target ? target->gameObject().handle() : Handle{};
  // Clearing the target leaves hasPoint_ alone, so a point set earlier becomes the goal again.
  hasTarget_ = target != nullptr;
}

void FabrikSolver::SetTargetPosition(const Vec3& worldPoint) {
  point_ = worldPoint;
  hasPoint_ = true;
  hasTarget_ = false;
}

Transform* FabrikSolver::target() const { return hasTarget_ ? BoneAt(target_) : nullptr; }

Vec3 FabrikSolver::Goal() const {
  if (hasTarget_) {
    Transform* t = BoneAt(target_);
    // A lost target gives NaN, which PostAnimate tests for, rather than falling back to the fixed
    // point.
    return t ? t->position() + targetOffset : Vec3(NAN);
  }
  return hasPoint_ ? point_ + targetOffset : Vec3(NAN);
}

void FabrikSolver::PostAnimate() {
  if (weight <= 0 || chain_.size() < 2) return;
  Vec3 goal = Goal();
  if (std::isnan(goal.x)) return;  // no target, or it is gone
  std::vector<Transform*> bones;
  bones.reserve(chain_.size());
  for (Handle h : chain_) {
    Transform* t = BoneAt(h);
    if (!t) return;
    bones.push_back(t);
  }
  std::vector<Vec3> joints(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) joints[i] = bones[i]->position();
  SolveFabrik(joints, goal, iterations, tolerance);
  // Turn each bone so that its child lies where the solve put it, root first (turning a
  // bone carries everything below it).
  float w = Clamp01(weight);
  for (size_t i = 0; i + 1 < bones.size(); ++i) {
    // Positions are read afresh because turning the parents has already moved these bones. The
    // solved joints only give directions, so bone lengths cannot change, and the last bone, having
    // no child, is not turned.
    Vec3 from = bones[i + 1]->position() - bones[i]->position();
    Vec3 to = joints[i + 1] - bones[i]->position();
    Quat turn = NlerpShortest(Identity(), RotationBetween(from, to), w);
    bones[i]->SetRotation(turn * bones[i]->rotation());
  }
}

void AimConstraint::SetBone(Transform* bone) {
  bone_ = bone ? bone->gameObject().handle() : Handle{};
  hasBone_ = bone != nullptr;
}

void AimConstraint::SetTarget(Transform* target) {
  target_ = target ? target->gameObject().handle() : Handle{};
  hasTarget_ = target != nullptr;
}

void AimConstraint::PostAnimate() {
  if (weight <= 0) return;
  // A bone that was set but is gone ends the call; the component's own object is used only when
  // none is set.
  Transform* bone = hasBone_ ? BoneAt(bone_) : &transform();
  if (!bone) return;
  Vec3 dir = direction;
  if (hasTarget_) {
    Transform* t = BoneAt(target_);
    if (!t) return;
    dir = t->position() - bone->position();
  }
  dir = Normalized(dir);
  if (SqrMagnitude(dir) == 0) return;
  // The rotation whose `aimAxis` runs along dir, kept upright against worldUp.
  Quat look =
      LookRotation(dir, worldUp) * glm::inverse(LookRotation(Normalized(aimAxis), Vec3(0, 1, 0)));
  // look takes aimAxis to forward by the inverse, then forward to dir. The blend starts from the
  // bone's current rotation, so a partial weight keeps some of the animation.
  bone->SetRotation(NlerpShortest(bone->rotation(), look, Clamp01(weight)));
}

}  // namespace engine
