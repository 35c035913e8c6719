/*
 * Lets a hurt player collect a heart by touch. The trigger handler heals first, then plays the
 * effect and switches off renderers and collider, which hides the pickup and stops further touches
 * without destroying its object.
 */
#include "src/economy/hearts.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"

#include "src/player/player.h"

void Pickup::OnCreate() {
  if (!collider) collider = GetComponent<engine::Collider>();
}

void Pickup::SetRenderersEnabled(bool enabled) {
  for (const auto& r : renderers)
    if (r) r->SetEnabled(enabled);
}

void Pickup::SetColliderEnabled(bool enabled) {
  if (collider) collider->SetEnabled(enabled);
}

void HeartPickup::PlayEffect() {
  if (particleSystem) particleSystem->Play();
}

void HeartPickup::OnTriggerEnter(const engine::TriggerEvent& other) {
  engine::SceneObject* obj = other.gameObject.Get();
  if (!obj || !obj->CompareTag("Player")) return;
  // The touching collider may sit on a child of the player's object.
  Player* player = obj->GetComponentInParent<Player>();
  if (!player) return;
  if (player->Health() == player->MaxHealth) return;
  // Capped at the maximum so both heart displays always hold every heart.
  player->SetHealth(std::min(player->MaxHealth, player->Health() + HeartAmount));
  player->PickHP += 1;
  PlayEffect();
  SetRenderersEnabled(false);
  SetColliderEnabled(false);
}
