/*
 * Switches a character's bone bodies from animated to physical and keeps them within the stage's
 * depth. Creation makes them kinematic; AddForce and SetForceRigidbody release them, and no public
 * method turns them back. Empty references are skipped throughout.
 */
#include "src/player/ragdoll.h"

#include <algorithm>

#include "src/stage/stage.h"
#include "src/stage/stage_context.h"

using engine::Vec3;

void Ragdoll::OnCreate() { SetKinematic(true); }

void Ragdoll::SetKinematic(bool on) {
  physical_ = !on;
  for (auto& rb : rigidbodies)
    if (rb) rb->SetIsKinematic(on);
}

void Ragdoll::AddForce(const Vec3& force) {
  // Released first, since a kinematic body does not respond to forces.
  SetKinematic(false);
  for (auto& rb : rigidbodies)
    if (rb) rb->AddForce(force, engine::ForceMode::Impulse);
}

void Ragdoll::SetForceRigidbody(const engine::Rigidbody& source) {
  SetKinematic(false);
  for (auto& rb : rigidbodies) {
    if (!rb) continue;
    rb->SetVelocity(source.velocity());
    rb->SetAngularVelocity(source.angularVelocity());
  }
}

void Ragdoll::ZeroVelocity() {
  for (auto& rb : rigidbodies) {
    if (!rb) continue;
    rb->SetVelocity(Vec3(0));
    rb->SetAngularVelocity(Vec3(0));
  }
}

void Ragdoll::SetMask(int mask) {
  for (auto& o : objects)
    if (o) o->SetLayer(mask);
}

void Ragdoll::FixedUpdate() {
  // Loose bones stay inside the room's depth.
  Stage* stage = StageContext::Of().CurrentStage();
  if (!stage) return;
  const engine::Vec2 width = stage->GetWidth();
  for (auto& rb : rigidbodies) {
    if (!rb) continue;
    Vec3 p = rb->position();
    // The stage's two depth limits may come in either order, and std::clamp needs the lower one
    // first: with (2, -2), a z of 3 becomes 2.
    float z = std::clamp(p.z, std::min(width.x, width.y), std::max(width.x, width.y));
    if (z != p.z) rb->SetPosition({p.x, p.y, z});
  }
}
