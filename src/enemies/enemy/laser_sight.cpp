/*
 * Draws a two-point line each frame from the weapon's muzzle to the first player, map or border
 * hit, or to full range when nothing is hit. The weapon's fire signal empties the line and starts
 * a timed routine that restores it, and the show flag keeps Update from writing points meanwhile.
 * The weapon has to be assigned before OnCreate, which makes the subscription.
 */
#include "src/enemies/enemy/laser_sight.h"

#include "engine/physics/physics_world.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/layers.h"

#include "src/enemies/enemy/weapon.h"

namespace Game::Enemy {

void Laser::OnCreate() {
  if (engine::LineRenderer* line = lineRenderer.Get()) line->SetPositionCount(2);
  show = true;
  Subscribe(true);
}

void Laser::OnDestroy() { Subscribe(false); }

void Laser::Subscribe(bool on) {
  Weapon::Weapon* w = weapon.Get();
  if (!w) return;
  if (on)
    w->OnFire.Add(this, &Laser::OnWeaponFire);
  else
    w->OnFire.Remove(this, &Laser::OnWeaponFire);
}

void Laser::Update() {
  Weapon::Weapon* w = weapon.Get();
  engine::LineRenderer* line = lineRenderer.Get();
  if (!show || !w || !line) return;
  static const engine::LayerMask mask = engine::Layers::GetMask({"Player", "Map", "Border"});
  engine::Vec3 origin = w->GetPosFire();
  engine::Vec3 direction = w->GetFireNormalize();
  engine::RaycastHit hit;
  engine::Vec3 end = engine::Physics::Raycast(origin, direction, hit, distance, mask)
                         ? hit.point
                         : origin + direction * distance;
  line->SetPosition(0, origin);
  line->SetPosition(1, end);
}

void Laser::OnWeaponFire(engine::Ray) {
  if (engine::LineRenderer* line = lineRenderer.Get()) line->SetPositionCount(0);
  show = false;
  // Every shot has its own wait; the first to end shows the line again.
  StartRoutine(ShowAgain());
}

engine::Routine Laser::ShowAgain() {
  // With the default wait of 0.3 s, shots at 0 and 0.2 s bring the line back at 0.3 s, not at 0.5
  // s.
  co_await engine::Seconds{notShowAfterFireTime};
  if (engine::LineRenderer* line = lineRenderer.Get()) line->SetPositionCount(2);
  show = true;
}

}  // namespace Game::Enemy
