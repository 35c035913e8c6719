#pragma once
// The player's ninja: health (kept in the settings store so it survives a relaunch),
// invulnerability and blink after a hit, death and respawn, and the per-stage counters
// that the stage report reads.
//
// Minimal for now: the members the level flow needs, with their behaviour as the game
// defines it. TODO(player): assemble the jumping body, aim, animation and leap attack;
// ragdoll, layers and blood on death and respawn; the blink on the mesh material; skins,
// dust poof, the developer key C, vibration and the heart-break effect on a hit.

#include <memory>

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/scene/component.h"
#include "src/player/player_state_controller.h"

class Player : public engine::Component {
 public:
  static constexpr const char* CurrHPKey = "CurrHP";

  Player();
  ~Player() override;

  PlayerStateController& StateController() { return *stateController_; }

  // Raised with the new health whenever it is written.
  engine::Signal<int> OnHealthChanged;

  // Scene values.
  int MaxHealth = 3;
  float InvulnerabilityDuration = 2.0f;

  // Stored under "CurrHP"; MaxHealth when absent. Every write saves the store at once and
  // is announced, even when the value is unchanged. No bounds are applied.
  int Health() const;
  void SetHealth(int value);

  bool IsInvulnerable() const { return isInvulnerable_; }
  void SetIsInvulnerable(bool v) { isInvulnerable_ = v; }
  float CurrentInvulnerabilityTime() const { return currentInvulnerabilityTime_; }
  bool IsDead() const { return isDead_; }
  const engine::Vec3& PlayerDeathPosition() const { return playerDeathPosition_; }
  // The blink's current "_Fade" value (1 = fully visible).
  float BlinkFade() const { return blinkFade_; }
  bool IsBlinking() const { return static_cast<bool>(blinkProcess_); }

  // Hits taken and hearts picked up on the current stage.
  int LoseCountHP = 0;
  int PickHP = 0;

  // A hit of `damage` hearts (every caller delivers 1).
  void TakeDamage(int damage);
  void Invulnerability(float duration);
  void StopInvulnerability();
  void BlinkEffect(float time, float duration);
  void Dead(int damage);
  // Back to life; does not restore health nor move the ninja.
  void Respawn();
  void PlayerTeleport(const engine::Vec3& position);

  void OnCreate() override;

 private:
  engine::Routine InvulnerabilityProcess();
  engine::Routine BlinkEffectProcess(float time, float duration);

  std::unique_ptr<PlayerStateController> stateController_;
  bool isInvulnerable_ = false;
  float currentInvulnerabilityTime_ = 0;
  bool isDead_ = false;
  engine::Vec3 playerDeathPosition_{0};
  float blinkFade_ = 1;
  engine::RoutineHandle invulnerabilityProcess_;
  engine::RoutineHandle blinkProcess_;
};
