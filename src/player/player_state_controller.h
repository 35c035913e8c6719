#pragma once
// The facade through which scripted sequences (elevators, the boss dialogue) take the ninja
// out of the player's hands and move it.

#include "engine/core/math.h"

#include "src/player/contact_player.h"

class Player;
class PlayerPhysics;

class PlayerStateController {
 public:
  void InitElements(Player* player, PlayerPhysics* playerPhysics) {
    player_ = player;
    playerPhysics_ = playerPhysics;
  }

  // Scripted control is active.
  bool PlayerControll() const { return playerControll_; }
  // Holds the body in place and blocks its facing changes.
  void BeginControll();
  void EndControll();
  // Only under control.
  void PlayerStay();
  void PlayerRun();
  void SetPosition(const engine::Vec3& pos);
  // At any time.
  void PlayerDirection(float direct);
  bool CheckToGround() const;
  ContactPlayer GetContacts() const;

 private:
  bool playerControll_ = false;
  Player* player_ = nullptr;
  PlayerPhysics* playerPhysics_ = nullptr;
};
