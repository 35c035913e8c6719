#pragma once
// Turns a jumping body's movement notifications into parameters of the character's
// animation state machine, and turns the model to face left or right. `oldAnimation` only
// filters repeated triggers (a second start-move while running, a second landing while
// landed, an in-flight notification right after a leap start).

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"

class AnimationMaterial;
class AttackEnemy;
class JumpingBody;
class Player;

// The last movement state set.
enum OldAnimation : int {
  kRunning = 0,
  kSliding = 1,
  kLanded = 2,
  kLeapStarted = 3,
  kAirborne = 4
};

class AnimationControll {
 public:
  std::string Jump = "Jump";
  std::string Fly = "Fly";
  std::string EndFly = "Landing";

  void SetParams(Player* player, JumpingBody* playerPhysics, AttackEnemy* attackEnemy,
                 AnimationMaterial* material);
  void ConnectToEvent();
  // Back to the entry state; grounded.
  void ResetAnimator();

  void PlayerStartJump();
  void PlayerInFly();
  void PlayerJumpInFly();
  void PlayerLanding();
  void PlayerStartMove();
  void PlayerStopMove();
  void PlayerStartSlide();
  void RotatePlayer(float direct);
  void AttackPlayer();

  int OldAnimationState() const { return oldAnimation; }

 private:
  engine::Animator* Anim() const;

  engine::Ref<Player> player;
  engine::Ref<AnimationMaterial> animationMaterial;
  JumpingBody* playerPhysics = nullptr;
  AttackEnemy* attackEnemy = nullptr;
  int oldAnimation = kRunning;
};

// The same mechanism for the enemy ninja: "Landing" is a trigger there, the whole object
// turns, and nothing drives its attack.
class NinjaAnimationControll {
 public:
  std::string Jump = "Jump";
  std::string Fly = "Fly";
  std::string EndFly = "Landing";

  void SetParams(JumpingBody* ninjaPhysics, engine::Animator* animator, engine::Component* ninja);
  void ConnectToEvent();
  void ResetAnimator();

  void NinjaStartJump();
  void NinjaInFly();
  void NinjaJumpInFly();
  void NinjaLanding();
  void NinjaStartMove();
  void NinjaStopMove();
  void NinjaStartSlide();
  void RotateNinja(float direct);
  void AttackPlayer();

  int OldAnimationState() const { return oldAnimation; }

 private:
  JumpingBody* ninjaPhysics = nullptr;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Component> skin;
  engine::Ref<engine::Component> ninja;
  int oldAnimation = kRunning;
};

// On the player's flight state: once the flight clip has played through and the ground
// probe finds ground, the landing is set.
class FlyBehaviour : public engine::StateMachineBehaviour {
 public:
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info,
                     int layer) override;

 private:
  engine::Ref<Player> player;
};

// On the player's attack state: the attack layer shows only while it plays.
class PlayerAttackBehaviour : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) override {
    animator.SetLayerWeight(1, 1);
  }
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) override {
    animator.SetLayerWeight(1, 0);
  }
};

// On an enemy's get-up state: the enemy is told it stands again when the state ends.
class GetUpBehaviour : public engine::StateMachineBehaviour {
 public:
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info,
                   int layer) override;

 private:
  engine::Ref<engine::Component> enemy;
  bool searched = false;
};

// Turns an enemy to face its target along x.
class Orientation {
 public:
  void Init(engine::Component* e) { enemy = e; }
  void UpdateTarget(const engine::Vec3& target);

 private:
  engine::Ref<engine::Component> enemy;
};
