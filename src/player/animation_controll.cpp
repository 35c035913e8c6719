/*
 * Turns the movement events of a JumpingBody into animator triggers, once for the player and once
 * for a ninja. In both classes SetParams stores the references and subscribes the handlers, and
 * oldAnimation records the last state asked for, so that some repeated events do not restart their
 * animation. The remaining types react to animator states or turn an enemy towards a target.
 */
#include "src/player/animation_controll.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/scene/scene_object.h"

#include "src/player/animation_material.h"
#include "src/player/attack_enemy.h"
#include "src/player/jumping_body.h"
#include "src/player/player.h"
#include "src/player/player_context.h"

using engine::Animator;
using engine::Euler;

namespace {
// Hashed once at start-up. The bool parameters are set through these ids, while triggers go by
// name.
const int kIsGrounded = Animator::StringToHash("IsGrounded");
const int kLanding = Animator::StringToHash("Landing");
// Facing: the model turns a quarter towards -x or +x.
constexpr float kFacingYaw = 90.0f;
}  // namespace

void AnimationControll::SetParams(Player* p, JumpingBody* body, AttackEnemy* attack,
                                  AnimationMaterial* material) {
  player = p;
  playerPhysics = body;
  attackEnemy = attack;
  animationMaterial = material;
  // Must come last, since the handlers are subscribed through the references stored above.
  ConnectToEvent();
}

void AnimationControll::ConnectToEvent() {
  // Body and attack are each optional: a missing one leaves its events unconnected and the rest
  // still work.
  if (playerPhysics) {
    playerPhysics->PlayerStartFly.Add(this, &AnimationControll::PlayerStartJump);
    playerPhysics->PlayerInFly.Add(this, &AnimationControll::PlayerInFly);
    playerPhysics->PlayerEndFly.Add(this, &AnimationControll::PlayerLanding);
    playerPhysics->PlayerStartMove.Add(this, &AnimationControll::PlayerStartMove);
    playerPhysics->PlayerStopMove.Add(this, &AnimationControll::PlayerStopMove);
    playerPhysics->PlayerRotate.Add(this, &AnimationControll::RotatePlayer);
    playerPhysics->PlayerStartSlide.Add(this, &AnimationControll::PlayerStartSlide);
  }
  if (attackEnemy) attackEnemy->PlayerAttack.Add(this, &AnimationControll::AttackPlayer);
  if (playerPhysics) playerPhysics->PlayerSaltoInFly.Add(this, &AnimationControll::PlayerJumpInFly);
}

// Looked up for each event instead of being cached, so an animator newly assigned to the material
// is used from the next event on. Null when either reference is empty.
Animator* AnimationControll::Anim() const {
  AnimationMaterial* m = animationMaterial.Get();
  return m ? m->AnimatorPlayer.Get() : nullptr;
}

void AnimationControll::ResetAnimator() {
  Animator* a = Anim();
  if (!a) return;
  a->SetEnabled(false);
  a->SetEnabled(true);
  a->SetBool(kIsGrounded, true);
}

void AnimationControll::PlayerStartJump() {
  Animator* a = Anim();
  if (!a) return;
  a->SetTrigger("JumpT");
  oldAnimation = kLeapStarted;
  // Landing is a bool and stays set until cleared, unlike a trigger, so the handlers for leaping,
  // flying, running, stopping and sliding each reset it.
  a->SetBool(kLanding, false);
}

void AnimationControll::PlayerInFly() {
  Animator* a = Anim();
  // A leap already under way must not be cut short by the fly animation, so this event is ignored
  // until another handler changes oldAnimation.
  if (!a || oldAnimation == kLeapStarted) return;
  a->SetTrigger("Fly");
  oldAnimation = kAirborne;
  a->SetBool(kLanding, false);
}

// Has no guard, so each jump in the air plays its somersault again. Recording kAirborne also ends
// the hold a started leap has on PlayerInFly.
void AnimationControll::PlayerJumpInFly() {
  Animator* a = Anim();
  if (!a) return;
  a->SetTrigger("SaltoFly");
  oldAnimation = kAirborne;
  a->SetBool(kLanding, false);
}

void AnimationControll::PlayerLanding() {
  Animator* a = Anim();
  // A repeated end-of-flight event is dropped until some other movement has been recorded.
  if (!a || oldAnimation == kLanded) return;
  ContactPlayer c = playerPhysics ? playerPhysics->GetContacts() : ContactPlayer{};
  // A side contact means the body landed on a wall, which has its own one-shot trigger; otherwise
  // the lasting Landing bool is set.
  if (c.Left || c.Right)
    a->SetTrigger("LandingWall");
  else
    a->SetBool(kLanding, true);
  oldAnimation = kLanded;
}

void AnimationControll::PlayerStartMove() {
  Animator* a = Anim();
  if (!a || oldAnimation == kRunning) return;
  a->SetTrigger("Run");
  oldAnimation = kRunning;
  a->SetBool(kLanding, false);
}

void AnimationControll::PlayerStopMove() {
  Animator* a = Anim();
  if (!a) return;
  a->SetTrigger("Stay");
  // No guard tests for kAirborne, so after a stop the next run, slide, flight or landing event is
  // accepted.
  oldAnimation = kAirborne;
  a->SetBool(kLanding, false);
}

void AnimationControll::PlayerStartSlide() {
  Animator* a = Anim();
  if (!a || oldAnimation == kSliding) return;
  a->SetTrigger("Slide");
  oldAnimation = kSliding;
  a->SetBool(kLanding, false);
}

// Turns only the material's PlayerSkin object. A positive direct gives a yaw of -90 and a negative
// one +90.
void AnimationControll::RotatePlayer(float direct) {
  AnimationMaterial* m = animationMaterial.Get();
  engine::SceneObject* skin = m ? m->PlayerSkin.Get() : nullptr;
  if (!skin) return;
  skin->transform().SetRotation(Euler(0, engine::Sign(direct) > 0 ? -kFacingYaw : kFacingYaw, 0));
}

// Leaves oldAnimation alone, so an attack does not affect which movement events are accepted next.
void AnimationControll::AttackPlayer() {
  if (Animator* a = Anim()) a->SetTrigger("Attack");
}

void NinjaAnimationControll::SetParams(JumpingBody* body, Animator* a, engine::Component* owner) {
  ninjaPhysics = body;
  animator = a;
  ninja = owner;
  ConnectToEvent();
}

void NinjaAnimationControll::ConnectToEvent() {
  // The body is the only event source here; without it the animator receives nothing from
  // movement.
  if (!ninjaPhysics) return;
  ninjaPhysics->PlayerStartFly.Add(this, &NinjaAnimationControll::NinjaStartJump);
  ninjaPhysics->PlayerInFly.Add(this, &NinjaAnimationControll::NinjaInFly);
  ninjaPhysics->PlayerEndFly.Add(this, &NinjaAnimationControll::NinjaLanding);
  ninjaPhysics->PlayerStartMove.Add(this, &NinjaAnimationControll::NinjaStartMove);
  ninjaPhysics->PlayerStopMove.Add(this, &NinjaAnimationControll::NinjaStopMove);
  ninjaPhysics->PlayerRotate.Add(this, &NinjaAnimationControll::RotateNinja);
  ninjaPhysics->PlayerStartSlide.Add(this, &NinjaAnimationControll::NinjaStartSlide);
  ninjaPhysics->PlayerSaltoInFly.Add(this, &NinjaAnimationControll::NinjaJumpInFly);
}

void NinjaAnimationControll::ResetAnimator() {
  if (Animator* a = animator.Get()) {
    a->SetEnabled(false);
    a->SetEnabled(true);
  }
}

void NinjaAnimationControll::NinjaStartJump() {
  if (Animator* a = animator.Get()) a->SetTrigger("JumpT");
  // Recorded even without an animator, unlike in AnimationControll, so the guards of this class
  // depend on the order of events alone.
  oldAnimation = kLeapStarted;
}

void NinjaAnimationControll::NinjaInFly() {
  // As for the player, a started leap holds back the fly animation.
  if (oldAnimation == kLeapStarted) return;
  if (Animator* a = animator.Get()) a->SetTrigger("Fly");
  oldAnimation = kAirborne;
}

void NinjaAnimationControll::NinjaJumpInFly() {
  if (Animator* a = animator.Get()) a->SetTrigger("SaltoFly");
  oldAnimation = kAirborne;
}

void NinjaAnimationControll::NinjaLanding() {
  if (oldAnimation == kLanded) return;
  ContactPlayer c = ninjaPhysics ? ninjaPhysics->GetContacts() : ContactPlayer{};
  // Landing on the ground is a trigger here, not a bool, so the other handlers have nothing to
  // clear.
  if (Animator* a = animator.Get()) a->SetTrigger(c.Left || c.Right ? "LandingWall" : "Landing");
  oldAnimation = kLanded;
}

void NinjaAnimationControll::NinjaStartMove() {
  if (oldAnimation == kRunning) return;
  if (Animator* a = animator.Get()) a->SetTrigger("Run");
  oldAnimation = kRunning;
}

void NinjaAnimationControll::NinjaStopMove() {
  if (Animator* a = animator.Get()) a->SetTrigger("Stay");
  // As for the player, this value lets any of the guarded events through next.
  oldAnimation = kAirborne;
}

void NinjaAnimationControll::NinjaStartSlide() {
  if (oldAnimation == kSliding) return;
  if (Animator* a = animator.Get()) a->SetTrigger("Slide");
  oldAnimation = kSliding;
}

// Turns the owner's whole object, where the player's version turns only the skin.
void NinjaAnimationControll::RotateNinja(float direct) {
  if (engine::Component* n = ninja.Get())
    n->transform().SetRotation(Euler(0, engine::Sign(direct) > 0 ? -kFacingYaw : kFacingYaw, 0));
}

// ConnectToEvent subscribes no attack event for the ninja, so this has to be called directly.
void NinjaAnimationControll::AttackPlayer() {
  if (Animator* a = animator.Get()) a->SetTrigger("Attack");
}

void FlyBehaviour::OnStateUpdate(Animator& animator, const engine::AnimatorStateInfo& info, int) {
  // The player is looked up once and kept; while none is found, the search is repeated on each
  // update.
  if (!player) player = animator.GetComponentInParent<Player>();
  Player* p = player.Get();
  if (!p) return;
  // A second way to set Landing, beside AnimationControll::PlayerLanding: it asks the body for
  // ground contact while the state plays and leaves oldAnimation unchanged.
  if (info.normalizedTime > info.length && p->PlayerPhysics().CheckGroundContact())
    animator.SetBool(kLanding, true);
}

void GetUpBehaviour::OnStateExit(Animator& animator, const engine::AnimatorStateInfo&, int) {
  // The flag is needed because an empty enemy could mean either not searched yet or none found;
  // with it the search runs once in both cases.
  if (!searched) {
    searched = true;
    enemy = EnemyOf(animator.gameObject());
  }
  if (IEnemyTarget* e = AsEnemyTarget(enemy.Get())) e->GotUp();
}

// Faces the enemy along x only: at x = 2 with a target at x = 5 the difference is 3, so the yaw is
// +90. Differences in y and z play no part.
void Orientation::UpdateTarget(const engine::Vec3& target) {
  engine::Component* e = enemy.Get();
  if (!e) return;
  const float yaw =
      engine::Sign(target.x - e->transform().position().x) > 0 ? kFacingYaw : -kFacingYaw;
  // Set only on a turn: every change of a transform makes the next physics query sync the
  // world again, and enemies turn every frame.
  const engine::Quat facing = Euler(0, yaw, 0);
  // The dot product of two unit quaternions is 1 or -1 for the same rotation, hence the absolute
  // value. Between the two facings, half a turn apart, it is 0, so a turn always passes the test.
  if (std::fabs(glm::dot(e->transform().rotation(), facing)) < 1 - 1e-6f)
    e->transform().SetRotation(facing);
}
