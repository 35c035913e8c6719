#pragma once
// IK that runs after the animators have posed the bones: FABRIK chains (an enemy's head
// following the player, a hand reaching a grip) and aim constraints (a bone's forward axis
// along a direction). Each can be enabled and disabled on its own, as the enemies do when
// they die, leap or get up.

#include <vector>

#include "engine/anim/animation_module.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Transform;

class FabrikSolver : public AnimationPostProcess {
 public:
  FabrikSolver() : AnimationPostProcess(kSolve) {}

  // The chain, root first; the last bone is the end effector that reaches for the target.
  // At least two bones.
  void SetChain(const std::vector<Transform*>& bones);
  size_t chainLength() const { return chain_.size(); }
  // What to reach: a scene object's position plus `targetOffset` (world space), or a fixed
  // point. Without either the solver leaves the chain alone.
  void SetTarget(Transform* target);
  void SetTargetPosition(const Vec3& worldPoint);
  Transform* target() const;
  bool hasGoal() const { return hasTarget_ || hasPoint_; }

  Vec3 targetOffset{0};
  float weight = 1;
  int iterations = 10;
  float tolerance = 1e-3f;

  // Where the solver reaches this frame.
  Vec3 Goal() const;
  void PostAnimate() override;

 private:
  std::vector<Handle> chain_;
  Handle target_;
  Vec3 point_{0};
  bool hasTarget_ = false;
  bool hasPoint_ = false;
};

class AimConstraint : public AnimationPostProcess {
 public:
  AimConstraint() : AnimationPostProcess(kSolve) {}

  // The bone turned; by default the component's own object.
  void SetBone(Transform* bone);
  // Aim along a fixed world direction, or at a scene object when one is set.
  void SetDirection(const Vec3& worldDirection) { direction = worldDirection; }
  void SetTarget(Transform* target);

  Vec3 direction{0, 0, 1};
  Vec3 aimAxis{0, 0, 1};  // the bone's local axis that is pointed
  Vec3 worldUp{0, 1, 0};
  float weight = 1;

  void PostAnimate() override;

 private:
  Handle bone_;
  Handle target_;
  bool hasBone_ = false;
  bool hasTarget_ = false;
};

}  // namespace engine
