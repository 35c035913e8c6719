#pragma once
// The enemy ninja's throwing hand. At rest the right hand drifts back to its resting
// place; a throw swings it 1.5 units towards the target in a tenth of a second and then
// lets the star go (OnAttackAnimEnd), aimed wherever the target stands at that moment.

#include "engine/anim/animator.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/scene/component.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Game::Enemy::Anim {

class ShurikenIK : public engine::Component, public engine::AnimatorIKHandler {
 public:
  enum class AnimState : int { Idle = 0, Attack = 1 };

  // How fast the resting hand follows its place, units per second.
  static constexpr float kReturnSpeed = 15.0f;
  // The throw: how long the swing takes (scaled seconds) and how far the hand goes.
  static constexpr float kThrowTime = 0.1f;
  static constexpr float kThrowReach = 1.5f;

  // The throw is over; the star leaves towards this target.
  engine::Signal<engine::Transform*> OnAttackAnimEnd;
  engine::Ref<engine::Animator> animator;
  engine::Vec3 handPos{0};
  // Where the hand rests.
  engine::Ref<engine::SceneObject> rightHandAttackPos1;
  AnimState animState = AnimState::Idle;

  // Starts a throw at `target`.
  void Attack(engine::Transform* target);
  engine::Routine AttackProcess(engine::Ref<engine::SceneObject> target);

  void OnCreate() override;
  void Update() override;
  void OnAnimatorIK(int layerIndex) override;

 private:
  engine::Vec3 RestPosition() const;
};

}  // namespace Game::Enemy::Anim
