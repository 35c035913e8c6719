#pragma once
// The enemy ninja's jumping body. A new contact (unless blocked, or with the room's bounds
// or an enemy ragdoll) pushes the body out of a ceiling, records the average contact normal
// and raises PlayerConnect; the owner decides from that normal whether the flight ends.

#include "src/player/jumping_body.h"

class NinjaPhysics final : public JumpingBody {
 public:
  // A contact normal pointing further down than this is a ceiling.
  static constexpr float kCeilingDot = 0.4f;

  void Connect(const engine::Collision& collision) override;
};
