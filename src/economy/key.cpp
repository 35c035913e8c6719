/*
 * Retires a collected key; the delayed destruction leaves the burst time to play, and the disabled
 * collider prevents further contact meanwhile.
 */
#include "src/economy/key.h"

#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

void Key::Disappearance() {
  if (renderer) renderer->SetEnabled(false);
  if (particleSystem) particleSystem->Play();
  if (collider) collider->SetEnabled(false);
  engine::Destroy(&gameObject(), 2.0f);
}
