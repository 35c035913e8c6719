/*
 * Keeps one position, handPos, which the animator's IK callback applies as the right-hand goal at
 * full weight. Two writers share it and animState picks between them: Update eases it back to rest
 * while Idle, and the attack routine drives it during a throw.
 */
#include "src/enemies/kinds/shuriken_ik.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/scene/scene_object.h"

namespace Game::Enemy::Anim {

using engine::Vec3;

void ShurikenIK::OnCreate() {
  animator = GetComponent<engine::Animator>();
  handPos = RestPosition();
}

Vec3 ShurikenIK::RestPosition() const {
  engine::SceneObject* rest = rightHandAttackPos1.Get();
  return rest ? rest->transform().position() : transform().position();
}

void ShurikenIK::Update() {
  if (animState != AnimState::Idle) return;
  handPos = engine::MoveTowards(handPos, RestPosition(), kReturnSpeed * engine::Time::deltaTime());
}

void ShurikenIK::OnAnimatorIK(int) {
  engine::Animator* a = animator.Get();
  if (!a) return;
  a->SetIKPosition(engine::AvatarIKGoal::RightHand, handPos);
  a->SetIKPositionWeight(engine::AvatarIKGoal::RightHand, 1);
}

void ShurikenIK::Attack(engine::Transform* target) {
  if (target) StartRoutine(AttackProcess(&target->gameObject()));
}

engine::Routine ShurikenIK::AttackProcess(engine::Ref<engine::SceneObject> target) {
  animState = AnimState::Attack;
  const Vec3 start = RestPosition();
  handPos = start;
  Vec3 aim = target ? target->transform().position() : start;
  Vec3 dir = engine::Normalized(aim - start);
  // The direction is normalized with z included and z is dropped afterwards, so a target off in
  // depth shortens the swing: a direction of (0.6, 0, 0.8) moves the hand 0.9 units.
  const Vec3 end = start + kThrowReach * Vec3(dir.x, dir.y, 0);
  float spent = 0;
  while (spent < kThrowTime) {
    co_await engine::NextFrame{};
    spent += engine::Time::deltaTime();
    // The last frame usually overshoots kThrowTime; the cap makes the swing finish exactly at end.
    handPos = glm::mix(start, end, std::min(spent / kThrowTime, 1.0f));
  }
  // The star is aimed where the target stands now, not where it stood at the wind-up.
  if (engine::SceneObject* t = target.Get())
    if (!OnAttackAnimEnd.Empty()) OnAttackAnimEnd(&t->transform());
  animState = AnimState::Idle;
}

}  // namespace Game::Enemy::Anim
