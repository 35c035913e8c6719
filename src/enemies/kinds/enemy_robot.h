#pragma once
// The robot: a soldier whose separate helmet darkens with its body when it dies.

#include "engine/core/object.h"

#include "src/enemies/enemy/enemy.h"

namespace Game::Enemy {

class EnemyRobot : public Enemy {
 public:
  engine::Ref<engine::SceneObject> hat;

  void Kill() override;
};

}  // namespace Game::Enemy
