/*
 * Turns one attack into one or several weapon shots. Both patterns take the weapon found on their
 * own object at creation and can be given another later. The single pattern raises and clears its
 * firing flag within one call, while the burst holds it up across a timed routine.
 */
#include "src/enemies/enemy/shooter.h"

#include "engine/scene/scene_object.h"

#include "src/enemies/enemy/weapon.h"

using Game::Enemy::Weapon::Weapon;

Weapon* SinglesShooter::GetWeapon() const { return weapon_.Get(); }
void SinglesShooter::SetWeapon(Weapon* weapon) { weapon_ = weapon; }
void SinglesShooter::OnCreate() { weapon_ = GetComponent<Weapon>(); }

void SinglesShooter::Fire(engine::Transform* target) {
  isFiring_ = true;
  if (Weapon* w = weapon_.Get()) w->Fire(target);
  isFiring_ = false;
}

Weapon* BurstShooter::GetWeapon() const { return weapon_.Get(); }
void BurstShooter::SetWeapon(Weapon* weapon) { weapon_ = weapon; }
void BurstShooter::OnCreate() { weapon_ = GetComponent<Weapon>(); }

void BurstShooter::Fire(engine::Transform* target) {
  isFiring_ = true;
  StartRoutine(BurstProcess(target ? &target->gameObject() : nullptr));
}

engine::Routine BurstShooter::BurstProcess(engine::Ref<engine::SceneObject> target) {
  for (int i = 0; i < ShotsCount; ++i) {
    Weapon* w = weapon_.Get();
    // Both references are looked up anew for each shot, so losing the target mid-burst skips shots
    // but not the waits.
    if (engine::SceneObject* t = target.Get(); w && t) w->Fire(&t->transform());
    co_await engine::Seconds{DelayBetweenShots};
  }
  isFiring_ = false;
}
