#pragma once
// The enemy ninja: leaps from patrol point to patrol point like the player (the same
// jumping body), falls at a quarter of normal gravity, sticks to floors and walls, and
// throws stars from where it stands. It neither attacks nor turns while in the air.

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/layers.h"

#include "src/enemies/enemy/enemy.h"
#include "src/player/animation_controll.h"
#include "src/player/ninja_physics.h"

namespace engine {
class FabrikSolver;
class Rigidbody;
}  // namespace engine
class ContactPhysics;
class GroundDetect;
class JumpExplosion;

namespace Game::Enemy {

namespace Anim {
class ShurikenIK;
}

// It throws by hand: its attack cycle starts the throw, and the star leaves at its end.
class EnemyNinja : public Enemy, public IThrowingEnemy {
 public:
  // The launch impulse is the offset to the point times this (the body's mass sets the
  // flight time: with 100 kg a leap takes 0.75 s whatever its length).
  static constexpr float kJumpImpulse = 1200.0f / 9.0f;
  // The leap aims this far above the point, and a point counts as reached within kReach.
  static constexpr float kAimLift = 0.5f;
  static constexpr float kReach = 0.5f;
  // Length of the ground probe straight down from the ninja's feet.
  static constexpr float kGroundRay = 0.5f;
  static constexpr float kLandingSettle = 0.5f;  // scaled seconds

  std::vector<engine::Ref<engine::SceneObject>> movePoints;
  engine::Ref<engine::Rigidbody> rigidbody;
  std::unique_ptr<NinjaPhysics> ninjaPhysics;
  std::unique_ptr<NinjaAnimationControll> animationControll;
  engine::Ref<ContactPhysics> contactPhysics;
  engine::Ref<GroundDetect> groundDetect;
  engine::LayerMask groundCheckMask = engine::Layers::Bit(engine::kLayerMap);
  float delayBetweenJumps = 1.0f;
  engine::Ref<JumpExplosion> jumpExplosion;
  engine::Ref<engine::FabrikSolver> headIK;
  engine::Ref<Anim::ShurikenIK> ShurikenIk;
  bool isFly = false;
  bool canMove = false;
  engine::RoutineHandle pointReachedSequence;

  void OnCreate() override;
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  void Tick(Player& target) override;
  void StopMove() override { canMove = false; }
  void StartMove() override { canMove = true; }
  void CallKill() override;

  // The throw: the attack cycle starts it, the star leaves when the hand reports its end.
  engine::Signal<engine::Transform*>* ThrowEnded() override;
  void StartThrow(engine::Transform* target) override;

  bool IsGrounded() const;
  void NinjaConnect(const engine::Collision& collision);
  void OnNinjaStartFly();

  // The index of the point the leap after a leap to `i` heads for (the patrol's order).
  static size_t NextPoint(size_t i, size_t count) { return i + 1 == count ? 0 : i + 1; }

 private:
  engine::Routine MoveProcess();
  engine::Routine PointReachedProcess();
  void SetHeldWeapon(bool held);
};

}  // namespace Game::Enemy
