/*
 * Passes scripted movement on to the player's physics body while a control flag is set.
 * BeginControll raises the flag and pins the body, the stay, run and position calls act only until
 * EndControll, and facing and contact queries work at any time. Without a body the calls do
 * nothing, though the flag still changes.
 */
#include "src/player/player_state_controller.h"

#include "engine/scene/transform.h"

#include "src/player/player.h"
#include "src/player/player_physics.h"

void PlayerStateController::BeginControll() {
  playerControll_ = true;
  if (!playerPhysics_) return;
  playerPhysics_->isBlock = true;
  playerPhysics_->SetStop();
}

void PlayerStateController::EndControll() {
  playerControll_ = false;
  if (!playerPhysics_) return;
  playerPhysics_->isBlock = false;
  playerPhysics_->OffStop();
}

void PlayerStateController::PlayerStay() {
  if (playerControll_ && playerPhysics_) playerPhysics_->SetStay();
}

void PlayerStateController::PlayerRun() {
  if (playerControll_ && playerPhysics_) playerPhysics_->SetMove();
}

void PlayerStateController::SetPosition(const engine::Vec3& pos) {
  if (!playerControll_ || !player_ || !playerPhysics_) return;
  // Scripts steer x and y only; pos.z is ignored and the ninja keeps its current depth.
  playerPhysics_->SetPosition({pos.x, pos.y, player_->transform().position().z});
}

void PlayerStateController::PlayerDirection(float direct) {
  if (playerPhysics_) playerPhysics_->SetRotate(direct);
}

bool PlayerStateController::CheckToGround() const {
  return playerPhysics_ && playerPhysics_->CheckGroundContact();
}

ContactPlayer PlayerStateController::GetContacts() const {
  return playerPhysics_ ? playerPhysics_->GetContacts() : ContactPlayer{};
}
