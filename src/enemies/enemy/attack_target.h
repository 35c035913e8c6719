#pragma once
// When an enemy shoots. Every enemy owns one attack cycle: it aims the weapon at the
// ninja every frame and, while the fight runs, waits its start delay, charges (the ring of
// its attack icon fills), holds the aim through a short wind-up, shoots through its firing
// pattern and recovers. A shot needs a clear line through the map to the ninja. The cycle
// runs on the scaled frame time, so slow motion slows it too.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"

namespace engine {
class Component;
class Transform;
}  // namespace engine
class IShooter;
class Player;

namespace Game::Enemy {

class Enemy;
namespace Weapon {
class Weapon;
}

// An enemy that throws its shots by hand (the ninja): an attack starts the throw, and the
// shot leaves when the throw ends, aimed at the target the throw reports.
class IThrowingEnemy {
 public:
  virtual ~IThrowingEnemy() = default;
  // Raised when a throw ends, with its target; null when the kind has no throwing hand.
  virtual engine::Signal<engine::Transform*>* ThrowEnded() = 0;
  virtual void StartThrow(engine::Transform* target) = 0;
};

class AttackTarget {
 public:
  engine::Signal<> OnStartAttack;
  engine::Signal<> OnStopAttack;
  // Once per cycle, at the moment of the shot.
  engine::Signal<Enemy*, engine::Transform*> OnAttack;
  bool IsAttack = false;
  // Seconds of charge before a shot: the difficulty's attack speed, or the boss's own.
  float speedAttack = 1;
  // Also shoot at a ninja inside the difficulty's cancellation radius.
  bool AttackPlayerIfNear = false;
  float CurrentAttackDelay = 0;
  float CurrentAfterAttackDelay = 0;
  float AfterAttackDelay = 0;  // authored recovery after the shot
  float StartAttackDelay = 0;  // wait before each charge; drawn at set-up
  float CurrentStartAttackDelay = 0;
  float BeforeAttackDelay = 0;  // authored wind-up with the aim held
  float CurrentBeforeAttackDelay = 0;

  AttackTarget();
  ~AttackTarget();
  AttackTarget(const AttackTarget&) = delete;
  AttackTarget& operator=(const AttackTarget&) = delete;

  // Called once by the enemy when it is created. Takes the attack speed and the random
  // start delay from the current difficulty.
  void Init(Weapon::Weapon* weapon, Enemy* enemy, IShooter* shooter);
  // One frame of aiming and of the cycle; `duration` is the scaled frame time.
  void UpdateTarget(Player& target, float duration);
  void StartAttack();
  // Zeroes the charge and the start delay, so a later StartAttack charges at once; a
  // wind-up or recovery left over runs on.
  void StopAttack();
  // A clear line from the muzzle to the ninja through the map and the room's bounds.
  bool CheckPlayerShot(Player& target) const;
  bool IsReadyToAttack() const { return StartAttackDelay <= CurrentStartAttackDelay; }

  IShooter* Shooter() const;
  void SetShooter(IShooter* shooter);
  Weapon::Weapon* GetWeapon() const;
  Enemy* GetEnemy() const;
  bool HalfAttack() const { return halfAttack; }
  bool NeedSetWeaponDir() const { return needSetWeaponDir; }
  bool Attacked() const { return attacked; }

 private:
  engine::Ref<Enemy> enemy;
  engine::Ref<Weapon::Weapon> weapon;
  // The pattern is a component on the weapon's object; its handle says whether it lives.
  engine::Ref<engine::Component> shooter;
  IShooter* shooterPtr = nullptr;
  // The kind throws by hand (looked up once: the cycle runs every frame).
  bool throws = false;
  bool halfAttack = false;
  bool needSetWeaponDir = true;
  bool attacked = false;
};

}  // namespace Game::Enemy
