/*
 * Breaks an object once: subscribers are told first, then its parts vanish while the effect plays.
 */
#include "src/stage/breakable.h"

#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace Game {

void BreakableParts::Shatter(engine::Component& owner) const {
  for (const auto& r : renderers)
    if (r) r->SetEnabled(false);
  for (const auto& c : colliders)
    if (c) c->SetEnabled(false);
  if (particleSystem) particleSystem->Play();
  engine::Destroy(&owner.gameObject(), 2.0f);
}

engine::Vec3 BreakableParts::Center() const {
  engine::Vec3 sum{0};
  int n = 0;
  for (const auto& c : colliders) {
    // Destroyed colliders are left out of both sum and count.
    if (!c) continue;
    sum += c->bounds().center;
    ++n;
  }
  return n ? sum / static_cast<float>(n) : engine::Vec3{0};
}

void SimpleBreakable::Break() {
  // A repeated call does nothing. Subscribers run while IsBroken still reads false and the parts
  // are still visible.
  if (isBroken) return;
  onBreak(this);
  isBroken = true;
  parts.Shatter(*this);
}

}  // namespace Game
