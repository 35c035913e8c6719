#pragma once
// Firing patterns: how many shots one attack makes. The attack cycle calls the pattern,
// the pattern calls the weapon on its own object. While a pattern is firing, the enemy's
// attack cycle is frozen.

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
namespace Game::Enemy::Weapon {
class Weapon;
}

class IShooter {
 public:
  virtual ~IShooter() = default;
  virtual Game::Enemy::Weapon::Weapon* GetWeapon() const = 0;
  virtual void SetWeapon(Game::Enemy::Weapon::Weapon* weapon) = 0;
  virtual bool IsFiring() const = 0;
  virtual void SetIsFiring(bool firing) = 0;
  virtual void Fire(engine::Transform* target) = 0;
};

// One shot per attack; it is never seen firing.
class SinglesShooter : public engine::Component, public IShooter {
 public:
  Game::Enemy::Weapon::Weapon* GetWeapon() const override;
  void SetWeapon(Game::Enemy::Weapon::Weapon* weapon) override;
  bool IsFiring() const override { return isFiring_; }
  void SetIsFiring(bool firing) override { isFiring_ = firing; }
  void Fire(engine::Transform* target) override;

  void OnCreate() override;

 private:
  engine::Ref<Game::Enemy::Weapon::Weapon> weapon_;
  bool isFiring_ = false;
};

// `ShotsCount` shots per attack, `DelayBetweenShots` seconds of scaled time apart; it
// stays firing until the wait after the last shot is over. Every shot aims at where the
// target is at that moment.
class BurstShooter : public engine::Component, public IShooter {
 public:
  float DelayBetweenShots = 0.2f;
  int ShotsCount = 3;

  Game::Enemy::Weapon::Weapon* GetWeapon() const override;
  void SetWeapon(Game::Enemy::Weapon::Weapon* weapon) override;
  bool IsFiring() const override { return isFiring_; }
  void SetIsFiring(bool firing) override { isFiring_ = firing; }
  void Fire(engine::Transform* target) override;

  void OnCreate() override;
  // A burst ends when its weapon is put away (the enemy is knocked down): the routine
  // stops with the object, and the pattern must not stay firing for ever.
  void OnDisable() override { isFiring_ = false; }

 private:
  engine::Routine BurstProcess(engine::Ref<engine::SceneObject> target);
  engine::Ref<Game::Enemy::Weapon::Weapon> weapon_;
  bool isFiring_ = false;
};
