#pragma once
// The player's ninja. It assembles its parts when created (jumping body, aim, leap attack,
// animation), runs them every frame, and owns the ninja's health (kept in the settings
// store so it survives a relaunch), its invulnerability and blink after a hit, its death as
// a ragdoll and its respawn, the skins shown on it, and the per-stage counters the stage
// report reads.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/templates.h"

#include "src/player/attack_enemy.h"
#include "src/player/hover_jump.h"
#include "src/player/player_physics.h"
#include "src/player/player_state_controller.h"
#include "src/stage/stage.h"

namespace Skins {
class CharacterSkin;
class WeaponSkin;
}  // namespace Skins
class AnimationControll;
class AnimationMaterial;
class ContactPhysics;
class EntityBlood;
class GroundDetect;
class JumpExplosion;
class Ragdoll;
class TakeDamag;
class WeaponVFX;

// One dust-poof template per stage colour scheme.
struct ColorSchemeDustPoof {
  std::string colorScheme;
  engine::Template dustPoofTemplate;
};

class Player : public StagePlayer {
 public:
  static constexpr const char* CurrHPKey = "CurrHP";
  // The aim stops slowing time at this scale, and slows it by this factor of the frame time.
  static constexpr float kAimSlowFloor = 0.105f;
  static constexpr float kAimSlowRate = 7.0f;
  // "IsGrounded": a ray this long straight down finds level geometry.
  static constexpr float kGroundRay = 1.0f;

  Player();
  ~Player() override;

  PlayerStateController& StateController() { return *stateController_; }
  ::PlayerPhysics& PlayerPhysics() { return *playerPhysics_; }
  AttackEnemy& AttackEnemys() { return *attackEnemy_; }
  HoverJump& Aim() { return *hoverJump_; }
  AnimationControll& Animation() { return *animationControll_; }
  engine::Animator* GetAnimator() const { return animator.Get(); }

  // Raised at every leap with its target (or null and false), and when the target dies.
  engine::Signal<engine::Component*, bool> OnJumpInEnemy;
  // Raised with the new health whenever it is written.
  engine::Signal<int> OnHealthChanged;

  // Scene values.
  float forceJumpMax = 500;
  float forceJumpMin = 300;
  int MaxHealth = 3;
  float InvulnerabilityDuration = 2.0f;
  float timeForSlow = 0.6f;
  float jumpInEnemyVelocityMultiplier = 1.5f;
  float ProjectileReflectionRadius = 1.5f;
  // Negative: only a ninja flying against a shell turns it; a standing one never does.
  float MinVelDotForReflection = -0.5f;

  // Scene references.
  engine::Ref<engine::Rigidbody> rigidbody;
  engine::Ref<EntityBlood> bloodEffect;
  engine::Ref<JumpExplosion> jumpExplosion;
  std::vector<ColorSchemeDustPoof> colorSchemesDustPoof;
  engine::Ref<engine::SceneObject> dustPoofParent;
  engine::Ref<ContactPhysics> contactPhysics;
  engine::Ref<GroundDetect> groundDetect;
  engine::Ref<engine::SceneObject> SwordSlot;
  engine::Ref<engine::Renderer> meshRenderer;
  engine::Ref<WeaponVFX> weaponVfx;
  engine::Ref<AnimationMaterial> animationMaterial;
  engine::Ref<TakeDamag> takeDamag;
  engine::Ref<engine::CapsuleCollider> EnemyAttackCollider;
  engine::Ref<engine::ParticleSystem> jumpInEnemyTrail;
  engine::Ref<engine::ParticleSystem> ProjectileReflectionFX;
  engine::Ref<engine::ParticleSystem> heartUpEffect;

  // Stored under "CurrHP"; MaxHealth when absent. Every write saves the store at once and
  // is announced, even when the value is unchanged. No bounds are applied.
  int Health() const;
  void SetHealth(int value);

  bool IsInvulnerable() const { return isInvulnerable_; }
  void SetIsInvulnerable(bool v) { isInvulnerable_ = v; }
  float CurrentInvulnerabilityTime() const { return currentInvulnerabilityTime_; }
  bool InvulnerableToBullets = false;
  bool JumpingInEnemy = false;
  bool IsDead() const { return isDead_; }
  const engine::Vec3& PlayerDeathPosition() const { return playerDeathPosition_; }
  // The blink's current "_Fade" value (1 = fully visible).
  float BlinkFade() const { return blinkFade_; }
  bool IsBlinking() const { return IsRoutineRunning(blinkProcess_); }
  engine::Component* JumpEnemyTarget() const { return jumpEnemyTarget.Get(); }
  Ragdoll* GetRagdoll() const;
  engine::SceneObject* CurrentDustPoof() const { return currentDustPoof.Get(); }

  // Hits taken and hearts picked up on the current stage.
  int LoseCountHP = 0;
  int PickHP = 0;

  // A hit of `damage` hearts (every caller delivers 1).
  void TakeDamage(int damage);
  void Invulnerability(float duration);
  void StopInvulnerability();
  void BlinkEffect(float time, float duration);
  void PlayHeartbreakEffect();
  void Dead(int damage);
  // Back to life; does not restore health nor move the ninja.
  void Respawn();
  void PlayerTeleport(const engine::Vec3& position) override;
  void ApplySkin(const Skins::CharacterSkin* characterSkin);
  void ApplyWeaponSkin(const Skins::WeaponSkin* weaponSkin);
  // The aim, on the frame's pointer (pressed, held, released, where, taken by the interface).
  void UpdateHoverJump(const engine::PointerFrame& pointer);
  void OnJumpInEnemyHandler(engine::Component* enemy, bool jump);
  void OnJumpEnemyDie();
  void UpdateVelocity(const engine::Vec3& velocity);
  void InstantiateDustPoof();

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  engine::Routine InvulnerabilityProcess();
  engine::Routine BlinkEffectProcess(float time, float duration);
  void SetFade(float value);
  void SetTrail(bool on);

  std::unique_ptr<PlayerStateController> stateController_;
  std::unique_ptr<HoverJump> hoverJump_;
  std::unique_ptr<::PlayerPhysics> playerPhysics_;
  std::unique_ptr<AttackEnemy> attackEnemy_;
  std::unique_ptr<AnimationControll> animationControll_;
  engine::Ref<engine::Animator> animator;
  // Every part of the body fades with the blink.
  std::vector<engine::Ref<engine::Renderer>> fadeRenderers_;
  engine::Ref<Ragdoll> ragdoll;
  engine::Ref<engine::SceneObject> currentDustPoof;
  engine::Ref<engine::Component> jumpEnemyTarget;
  bool isInvulnerable_ = false;
  float currentInvulnerabilityTime_ = 0;
  bool isDead_ = false;
  engine::Vec3 playerDeathPosition_{0};
  float blinkFade_ = 1;
  engine::RoutineHandle invulnerabilityProcess_;
  engine::RoutineHandle blinkProcess_;
};
