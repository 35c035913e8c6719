/*
 * Handles the helmet around the base class's damage and death, and lays the figure down after a
 * hit. The lying routine decides by remaining health whether it gets up.
 */
#include "src/enemies/kinds/enemy_tank.h"

#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace Game::Enemy {

using engine::SceneObject;

void DarkenHat(SceneObject& h, const std::shared_ptr<engine::Material>& material) {
  if (!material) return;
  for (engine::Renderer* r : h.GetComponentsInChildren<engine::Renderer>(true)) r->SetMaterial(material);
}

void EnemyTank::Kill() {
  if (SceneObject* h = hat.Get()) DarkenHat(*h, deadMaterial);
  Enemy::Kill();
}

void EnemyTank::OnTakeDamageHandler(int damage) {
  Enemy::OnTakeDamageHandler(damage);
  if (SceneObject* h = hat.Get()) {
    h->SetParent(nullptr);
    if (auto* rb = h->GetComponent<engine::Rigidbody>()) {
      // A kinematic body ignores forces, so this must come before the impulse.
      rb->SetIsKinematic(false);
      rb->AddForce(engine::Up() * kHatImpulse, engine::ForceMode::Impulse);
    }
    h->SetLayer(engine::kLayerEnemyDeadParts);
    engine::Destroy(h, kHatLifetime);
    // Cleared so that later hits and Kill skip the helmet already knocked off.
    hat = nullptr;
  }
  StartRoutine(LayProcess(layDuration));
}

engine::Routine EnemyTank::LayProcess(float time) {
  lay = true;
  Invincible = true;
  co_await engine::Seconds{time};
  // Health is read after the wait, so a figure without health stays down.
  if (Health > 0) GetUp();
}

}  // namespace Game::Enemy
