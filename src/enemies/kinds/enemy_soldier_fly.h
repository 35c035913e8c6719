#pragma once
// The flying soldier: glides back and forth along its path of points while it aims and
// fires like any soldier. The player's leap at it holds it still.

#include <vector>

#include "engine/core/object.h"

#include "src/enemies/enemy/enemy.h"

namespace Game::Enemy {

// The path of a flying soldier: towards point `index`, forward to the last point, then
// back to the first, and so on.
class MoveTrajectory {
 public:
  // A point closer than this counts as reached.
  static constexpr float kReach = 0.7f;

  float speedMove = 2.0f;  // units per second
  std::vector<engine::Ref<engine::SceneObject>> points;
  engine::Ref<Enemy> enemy;
  int index = 0;
  bool ret = false;
  bool canMove = false;

  // Puts the enemy on the first point.
  void Init(std::vector<engine::Ref<engine::SceneObject>> path, Enemy* owner);
  // One frame of gliding, in scaled time.
  void Update();
  void StopMove() { canMove = false; }
  void StartMove() { canMove = true; }
};

class EnemySoldierFly : public Enemy {
 public:
  std::vector<engine::Ref<engine::SceneObject>> points;
  MoveTrajectory moveTrajectory;
  bool canMove = false;

  void OnCreate() override;
  void Start() override;
  void Tick(Player& target) override;
  void StopMove() override;
  void StartMove() override;
};

}  // namespace Game::Enemy
