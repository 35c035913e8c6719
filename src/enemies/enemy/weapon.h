#pragma once
// The weapon in an enemy's hands: where its muzzle is and what one shot is. A shell flying
// at the target (`Weapon`, `Piston`), an instant ray along the barrel (`RaycastWeapon`), or
// a laser shell sent along the barrel (`Laser`). How many shots an attack makes is the
// firing pattern's business (shooter.h). `ShellGenerator` makes shells and `ShotResolver`
// applies an instant hit.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"
#include "engine/scene/templates.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class Shell;

namespace Game::Enemy::Weapon {

class Weapon : public engine::Component {
 public:
  // After every shot: from the muzzle, along the shot's direction.
  engine::Signal<engine::Ray> OnFire;
  // The muzzle; its forward axis is the barrel's direction.
  engine::Ref<engine::SceneObject> firePoint;
  // The part that turns to aim.
  engine::Ref<engine::SceneObject> baseWeapon;
  engine::Template shellTemplate;

  // One shot at `target`.
  virtual void Fire(engine::Transform* target);
  // Runs after every shot.
  virtual void CallFire() {}

  const engine::Template& GetShell() const { return shellTemplate; }
  // The barrel's direction.
  engine::Vec3 GetFireNormalize() const;
  // The muzzle in the play plane: shots start at depth 0 whatever the model's depth.
  engine::Vec3 GetPosFire() const;
  // Turns the aiming part to look along `direction`, world up as up.
  void SetDirection(const engine::Vec3& direction);
  void SetRotation(const engine::Quat& rotation);

 protected:
  Weapon() = default;
  engine::Vec3 FirePointPosition() const;
};

class Piston : public Weapon {};

class RaycastWeapon : public Weapon {
 public:
  float Distance = 20;
  int PushForce = 5;

  // Hits the ninja through walls, but only along the barrel.
  void Fire(engine::Transform* target) override;
};

class Laser : public Weapon {
 public:
  // The shell goes where the barrel points, not at the target.
  void Fire(engine::Transform* target) override;
};

}  // namespace Game::Enemy::Weapon

class ShellGenerator {
 public:
  // A copy of `shellTemplate` at the muzzle, facing and flying along the barrel; null when
  // the template is unknown or carries no shell. Throwing stars lie flat.
  static Shell* CreateShell(const engine::Template& shellTemplate,
                            Game::Enemy::Weapon::Weapon& weapon);
};

class ShotResolver {
 public:
  // Damage 1 to the receiver on what was hit, and a push of `pushForce` into its surface
  // (none for an invulnerable ninja). Nothing without a receiver.
  static void Resolver(const engine::RaycastHit& hit, float pushForce);
};
