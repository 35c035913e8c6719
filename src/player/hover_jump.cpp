#include "src/player/hover_jump.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/input.h"

using engine::Input;
using engine::Vec2;
using engine::Vec3;

namespace {
// Equal within one millionth of the larger magnitude (and a millionth absolutely near 0).
bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
}  // namespace

HoverJump::HoverJump() { Input::SetMultiTouchEnabled(false); }

void HoverJump::SetForce(float min, float max) {
  minForce = min;
  maxForce = max;
}

bool HoverJump::CheckMouseClickHover(Player*) const {
  // A press that begins on a button or panel belongs to the interface, not to the aim.
  return Input::GetMouseButtonDown(0) && !Input::pointerClaimedByUI();
}

void HoverJump::StartDetectTrajectory() {
  active = true;
  posMouse = Input::mousePosition();
}

bool HoverJump::CheckDisable() const { return active && !Input::GetMouseButton(0); }

void HoverJump::Disable() { active = false; }

Vec2 HoverJump::ExtendedDrag(const Vec2& pointer) const {
  Vec2 d = posMouse - pointer;
  return d + engine::Normalized(d) * minForce;
}

Vec3 HoverJump::ForceFromWorldDrag(Vec3 v, const Vec3* n) const {
  if (glm::length(v) < kMinWorldDrag) v = engine::Up() * minForce;
  if (n) {
    if (Approximately(n->y, 0)) {
      if (Approximately(n->x, -1) && v.x > 0) v.x = 0;
      if (Approximately(n->x, 1) && v.x < 0) v.x = 0;
    }
    if (Approximately(n->x, 0)) {
      if (Approximately(n->y, -1) && v.y > 0) v.y = 0;
      if (Approximately(n->y, 1) && v.y < 0) v.y = 0;
    }
  }
  float len = glm::length(v);
  return engine::Normalized(v) * std::clamp(len, minForce, maxForce) * kForceScale;
}
