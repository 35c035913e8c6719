#pragma once
// The armoured soldier: every hit knocks it down (the first one also knocks its helmet
// off); it lies untouchable for `layDuration` and gets up again while it has health left.
// Its attack stops when it falls and waits for the level to start it again.

#include "engine/core/object.h"
#include "engine/core/routine.h"

#include "src/enemies/enemy/enemy.h"

namespace Game::Enemy {

class EnemyTank : public Enemy {
 public:
  // The knocked-off helmet: how hard it flies up, and when it is gone (scaled seconds).
  static constexpr float kHatImpulse = 40.0f;
  static constexpr float kHatLifetime = 3.0f;

  // The helmet: a separate body under the figure, kinematic until knocked off.
  engine::Ref<engine::SceneObject> hat;

  void Kill() override;
  void OnTakeDamageHandler(int damage) override;
  engine::Routine LayProcess(float time);
};

// Puts the dead material on a helmet's renderers.
void DarkenHat(engine::SceneObject& hat, const std::shared_ptr<engine::Material>& material);

}  // namespace Game::Enemy
