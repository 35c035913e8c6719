/*
 * Darkens the hat with the dead material before the base class handles the death.
 */
#include "src/enemies/kinds/enemy_robot.h"

#include "engine/scene/scene_object.h"

#include "src/enemies/kinds/enemy_tank.h"

namespace Game::Enemy {

void EnemyRobot::Kill() {
  if (engine::SceneObject* h = hat.Get()) DarkenHat(*h, deadMaterial);
  Enemy::Kill();
}

}  // namespace Game::Enemy
