/*
 * Slides the soldier along its points by setting its position directly, after the base Tick has
 * run; stopping and starting pass through to the trajectory, which keeps its place on the path.
 */
#include "src/enemies/kinds/enemy_soldier_fly.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/scene/scene_object.h"

namespace Game::Enemy {

using engine::SceneObject;

void MoveTrajectory::Init(std::vector<engine::Ref<SceneObject>> path, Enemy* owner) {
  points = std::move(path);
  enemy = owner;
  index = 0;
  ret = false;
  if (owner && !points.empty())
    if (SceneObject* first = points.front().Get()) owner->transform().SetPosition(first->transform().position());
  canMove = true;
}

void MoveTrajectory::Update() {
  Enemy* e = enemy.Get();
  if (!canMove || !e || points.empty()) return;
  // With 3 points the index runs 0, 1, 2, 1, 0: `ret` flips only at the ends and keeps its value
  // between them.
  const int last = static_cast<int>(points.size()) - 1;
  if (index == last)
    ret = true;
  else if (index == 0)
    ret = false;
  SceneObject* target = points[static_cast<size_t>(index)].Get();
  if (!target) return;
  if (engine::Distance(e->transform().position(), target->transform().position()) < kReach) {
    // A path of one point keeps its soldier on that point.
    index = std::clamp(index + (ret ? -1 : 1), 0, last);
    target = points[static_cast<size_t>(index)].Get();
    if (!target) return;
  }
  e->transform().SetPosition(
      engine::MoveTowards(e->transform().position(), target->transform().position(), speedMove * engine::Time::deltaTime()));
}

void EnemySoldierFly::OnCreate() {
  Enemy::OnCreate();
  // `points` is copied here, so it must be filled before OnCreate; later changes to it do not
  // reach the trajectory.
  moveTrajectory.Init(points, this);
}

void EnemySoldierFly::Start() {
  Enemy::Start();
  canMove = true;
}

void EnemySoldierFly::Tick(Player& target) {
  Enemy::Tick(target);
  moveTrajectory.Update();
}

void EnemySoldierFly::StopMove() {
  canMove = false;
  moveTrajectory.StopMove();
}

void EnemySoldierFly::StartMove() {
  canMove = true;
  moveTrajectory.StartMove();
}

}  // namespace Game::Enemy
