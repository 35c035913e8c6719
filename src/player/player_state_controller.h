#pragma once
// The facade through which scripted sequences (elevators, the boss dialogue) take the ninja
// out of the player's hands and move it.
//
// Minimal for now: it holds the control flag and moves the ninja's object directly.
// TODO(player): hand control to the jumping body (block/stop it on BeginControll, free it
// on EndControll, move it through the body) and add PlayerStay, PlayerRun,
// PlayerDirection, CheckToGround and GetContacts.

#include "engine/core/math.h"

class Player;

class PlayerStateController {
 public:
  void InitElements(Player* player) { player_ = player; }

  // Scripted control is active.
  bool PlayerControll() const { return playerControll_; }
  void BeginControll() { playerControll_ = true; }
  void EndControll() { playerControll_ = false; }
  // Only under control.
  void SetPosition(const engine::Vec3& pos);

 private:
  bool playerControll_ = false;
  Player* player_ = nullptr;
};
