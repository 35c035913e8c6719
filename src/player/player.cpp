#include "src/player/player.h"

#include "engine/core/time.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"
#include "src/game/game_handler.h"

using namespace engine;

Player::Player() : stateController_(std::make_unique<PlayerStateController>()) {}
Player::~Player() = default;

void Player::OnCreate() { stateController_->InitElements(this); }

int Player::Health() const { return Prefs::GetInt(CurrHPKey, MaxHealth); }

void Player::SetHealth(int value) {
  Prefs::SetInt(CurrHPKey, value);
  Prefs::Save();
  if (!OnHealthChanged.Empty()) OnHealthChanged(value);
}

void Player::TakeDamage(int damage) {
  if (isInvulnerable_) return;
  SetHealth(Health() - damage);
  ++LoseCountHP;
  if (Health() <= 0) {
    Dead(damage);
    return;
  }
  Invulnerability(InvulnerabilityDuration);
  BlinkEffect(0.3f, InvulnerabilityDuration);
}

void Player::Invulnerability(float duration) {
  currentInvulnerabilityTime_ = duration;
  if (!IsRoutineRunning(invulnerabilityProcess_)) invulnerabilityProcess_ = StartRoutine(InvulnerabilityProcess());
}

void Player::StopInvulnerability() {
  isInvulnerable_ = false;
  if (invulnerabilityProcess_) StopRoutine(invulnerabilityProcess_);
  invulnerabilityProcess_ = {};
}

Routine Player::InvulnerabilityProcess() {
  isInvulnerable_ = true;
  while (currentInvulnerabilityTime_ > 0) {
    currentInvulnerabilityTime_ -= Time::deltaTime();
    co_await NextFrame{};
  }
  isInvulnerable_ = false;
  invulnerabilityProcess_ = {};
}

void Player::BlinkEffect(float time, float duration) {
  if (IsRoutineRunning(blinkProcess_)) {
    StopRoutine(blinkProcess_);
    blinkFade_ = 1;
  }
  blinkProcess_ = StartRoutine(BlinkEffectProcess(time, duration));
}

Routine Player::BlinkEffectProcess(float time, float duration) {
  for (int i = 0; duration > 0; ++i) {
    float start = blinkFade_;
    float target = i % 2 == 0 ? 0.1f : 1.0f;
    for (float t = time; t > 0;) {
      blinkFade_ = start + (target - start) * (1 - t / time);
      t -= Time::deltaTime();
      duration -= Time::deltaTime();
      co_await NextFrame{};
    }
    duration -= Time::deltaTime();
    co_await NextFrame{};
  }
  blinkFade_ = 1;
  blinkProcess_ = {};
}

void Player::Dead(int /*damage*/) {
  playerDeathPosition_ = transform().position();
  if (GameHandler* gh = GameHandler::Singleton().Get()) gh->PlayerDead();
  isDead_ = true;
}

void Player::Respawn() {
  StopInvulnerability();
  isDead_ = false;
}

void Player::PlayerTeleport(const Vec3& position) { transform().SetPosition(position); }
