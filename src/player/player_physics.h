#pragma once
// The player's jumping body. The player is never locked on contact: it rests on floors
// and walls by the physics alone, and its landing pose comes from the animation side.
// Set-up leaves it locked and blocked until its first leap or the end of scripted control.

#include "src/player/jumping_body.h"

class PlayerPhysics final : public JumpingBody {
 public:
  void Connect(const engine::Collision&) override {}

 protected:
  void AfterSetRigidbody() override {
    isBlock = true;
    SetStop();
  }
};
