#pragma once
// Effects bound to enemies: the visible beam of a ray weapon, drawn along its barrel for a
// moment after every shot, and the shove that knocks the ninja away a moment after the
// enemy carrying it is hit.

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace engine {
class LineRenderer;
}

namespace Game::Enemy {

class Enemy;
namespace Weapon {
class RaycastWeapon;
}

class BeamEffect : public engine::Component {
 public:
  float beamDuration = 0.15f;
  engine::Ref<Weapon::RaycastWeapon> raycastWeapon;
  engine::Ref<engine::LineRenderer> lineRenderer;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void OnWeaponFire(engine::Ray ray);
  engine::Routine BeamProcess();
};

class PushUpPlayer : public engine::Component {
 public:
  float Time = 0.2f;
  float Radius = 2.5f;
  float Force = 12;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void OnTakeDamage(int damage);
  void OnDie();
  engine::Routine PushProcess(float time, float radius, float force);
  engine::Ref<Enemy> enemy;
  engine::RoutineHandle pushProcess;
};

}  // namespace Game::Enemy
