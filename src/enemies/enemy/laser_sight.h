#pragma once
// The laser sight of a weapon: a line from the muzzle along the barrel to the first thing
// it meets, which blinks off for a moment after every shot.

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace engine {
class LineRenderer;
}

namespace Game::Enemy {

namespace Weapon {
class Weapon;
}

class Laser : public engine::Component {
 public:
  engine::Ref<Weapon::Weapon> weapon;
  float distance = 30;
  float notShowAfterFireTime = 0.3f;
  engine::Ref<engine::LineRenderer> lineRenderer;

  bool Shown() const { return show; }

  void OnCreate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnWeaponFire(engine::Ray ray);
  engine::Routine ShowAgain();
  void Subscribe(bool on);
  bool show = false;
};

}  // namespace Game::Enemy
