/*
 * Turns enemy signals into short timed effects, each run as a routine. A shot of the ray weapon
 * makes BeamEffect draw a line from the muzzle to the first hit and clear it after beamDuration. A
 * hit on an enemy makes PushUpPlayer wait and then throw the ninja back if it is still close. Both
 * connect in OnCreate and disconnect the same handlers in OnDestroy.
 */
#include "src/enemies/enemy/beam_effect.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"

#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/weapon.h"
#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/stage/stage_context.h"

namespace Game::Enemy {

using engine::Vec3;

void BeamEffect::OnCreate() {
  if (Weapon::RaycastWeapon* w = raycastWeapon.Get())
    w->OnFire.Add(this, &BeamEffect::OnWeaponFire);
}

void BeamEffect::OnDestroy() {
  if (Weapon::RaycastWeapon* w = raycastWeapon.Get())
    w->OnFire.Remove(this, &BeamEffect::OnWeaponFire);
}

void BeamEffect::OnWeaponFire(engine::Ray) { StartRoutine(BeamProcess()); }

engine::Routine BeamEffect::BeamProcess() {
  engine::LineRenderer* line = lineRenderer.Get();
  Weapon::RaycastWeapon* w = raycastWeapon.Get();
  if (!line || !w) co_return;
  // Drawn along the barrel, as the hit test went, so a miss shows as one.
  line->SetPositionCount(2);
  Vec3 origin = w->GetPosFire();
  Vec3 direction = w->GetFireNormalize();
  static const engine::LayerMask mask = engine::Layers::GetMask({"Player", "Map", "Border"});
  engine::RaycastHit hit;
  // On a miss the beam ends at full range: from (2, 1, 0) along (1, 0, 0) with a Distance of 20 it
  // ends at (22, 1, 0).
  Vec3 end = engine::Physics::Raycast(origin, direction, hit, w->Distance, mask)
                 ? hit.point
                 : origin + direction * w->Distance;
  line->SetPosition(0, origin);
  line->SetPosition(1, end);
  // The line renderer may be destroyed during this wait, so its handle is read again afterwards
  // instead of reusing the pointer.
  co_await engine::Seconds{beamDuration};
  // An earlier beam's end may cut a later one short.
  if (engine::LineRenderer* l = lineRenderer.Get()) l->SetPositionCount(0);
}

void PushUpPlayer::OnCreate() {
  enemy = GetComponent<Enemy>();
  if (Enemy* e = enemy.Get()) {
    e->OnDie.Add(this, &PushUpPlayer::OnDie);
    e->OnTakeDamage.Add(this, &PushUpPlayer::OnTakeDamage);
  }
}

void PushUpPlayer::OnDestroy() {
  if (Enemy* e = enemy.Get()) {
    e->OnDie.Remove(this, &PushUpPlayer::OnDie);
    e->OnTakeDamage.Remove(this, &PushUpPlayer::OnTakeDamage);
  }
}

void PushUpPlayer::OnTakeDamage(int) {
  pushProcess = StartRoutine(PushProcess(Time, Radius, Force));
  PlayerContext::Of().sounds->Vibrate(200);
}

// Cancels the shove of the last hit if it is still waiting.
void PushUpPlayer::OnDie() {
  if (pushProcess) StopRoutine(pushProcess);
}

engine::Routine PushUpPlayer::PushProcess(float time, float radius, float force) {
  co_await engine::Seconds{time};
  Player* player = StageContext::Of().ThePlayer();
  if (!player) co_return;
  // Measured after the wait, so a ninja that has got away in time is spared. With a Radius of 2.5,
  // an offset of (1.5, 2, 0) is exactly 2.5 long and gives no push.
  Vec3 away = player->transform().position() - transform().position();
  if (engine::Magnitude(away) >= radius) co_return;
  if (engine::Rigidbody* body = player->rigidbody.Get()) {
    // Clearing the old motion first makes the shove equally strong whatever the ninja was doing.
    // The constraints come off before the impulse, since a frozen axis would not respond to it.
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
    body->SetConstraints(engine::kFreezeNone);
    body->AddForce(engine::Normalized(away) * force, engine::ForceMode::Impulse);
  }
}

}  // namespace Game::Enemy
