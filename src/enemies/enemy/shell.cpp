/*
 * Moves enemy shots and decides in each physics step what they strike. StartFly arms the step and
 * sets the velocity; from then on FixedUpdate turns the shell along its flight, tries the head-on
 * deflection and then casts for a hit, which ends in a bounce or in the shell's destruction. The
 * reflected flag is never cleared once set, and it rules out both another deflection and damage.
 * The laser variant runs the same steps but casts along its trail.
 */
#include "src/enemies/enemy/shell.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/weapon.h"
#include "src/player/player.h"
#include "src/player/weapon_vfx.h"
#include "src/stage/stage_context.h"

using engine::Vec3;

namespace {

// The player may sit on the collider's own object or on the body the collider belongs to, so both
// are searched, the collider's first.
Player* PlayerOnHit(const engine::RaycastHit& hit) {
  engine::Collider* c = hit.collider.Get();
  if (!c) return nullptr;
  if (Player* p = c->gameObject().GetComponent<Player>()) return p;
  engine::Rigidbody* rb = c->attachedRigidbody();
  return rb ? rb->gameObject().GetComponent<Player>() : nullptr;
}

// Turns within the play plane by `degrees`.
Vec3 RotateXY(const Vec3& v, float degrees) {
  float a = degrees * engine::kDeg2Rad;
  float c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

Player* Shell::TargetPlayer() { return StageContext::Of().ThePlayer(); }

void Shell::SetParamsRigidbody() {
  engine::Rigidbody* body = shellData.Phys.Get();
  if (!body) return;
  body->SetIsKinematic(false);
  body->SetUseGravity(false);
  body->SetConstraints(engine::kFreezePositionZ | engine::kFreezeRotation);
}

void Shell::StartFly(const Vec3& direction) {
  // FixedUpdate does nothing until this is set, so a shell that was placed but not launched
  // neither deflects nor hits.
  isChecked = true;
  if (engine::Rigidbody* body = shellData.Phys.Get())
    body->SetVelocity(direction * shellData.Velocity);
}

void Shell::DestroyShell() { engine::Destroy(&gameObject()); }

const engine::SceneObject* Shell::Self() const {
  // Only a shell on a layer it looks at could find itself; asking the world to leave an
  // object out costs a search of its bodies, so it is asked only then.
  return shellData.Mask & engine::Layers::Bit(gameObject().layer()) ? &gameObject() : nullptr;
}

void Shell::FaceVelocity() {
  engine::Rigidbody* body = shellData.Phys.Get();
  Vec3 v = body ? body->velocity() : Vec3(0);
  Vec3 dir = engine::Normalized(v);
  // In straight flight the facing never changes: leave the transform alone, so the rays of
  // the other shells in this step need no resync.
  if (dir != Vec3(0) && glm::dot(transform().forward(), dir) < 1 - 1e-6f)
    transform().SetRotation(engine::LookRotation(v, engine::Up()));
}

void Shell::StopTrail() {
  if (engine::ParticleSystem* ps = trailPS.Get()) ps->Stop();
}

bool Shell::TryDeflect(Player& player) {
  engine::Rigidbody* body = shellData.Phys.Get();
  if (reflected || !body) return false;
  float dist = engine::Distance(transform().position(), player.transform().position());
  Vec3 s = engine::Normalized(body->velocity());
  engine::Rigidbody* playerBody = player.rigidbody.Get();
  Vec3 p = engine::Normalized(playerBody ? playerBody->velocity() : Vec3(0));
  // Both directions are unit vectors, so the dot product is the cosine between the two flights: -1
  // when they meet head-on, 0 at right angles. A player at rest gives a zero vector and so a dot
  // of 0.
  if (dist > player.ProjectileReflectionRadius || glm::dot(s, p) >= player.MinVelDotForReflection)
    return false;
  static const int attack = engine::Animator::StringToHash("Attack");
  if (engine::Animator* a = player.GetAnimator()) a->SetTrigger(attack);
  if (WeaponVFX* vfx = player.weaponVfx.Get()) vfx->ShowAnim();
  if (engine::ParticleSystem* fx = player.ProjectileReflectionFX.Get()) fx->Play();
  // The flight velocity is cleared first, so that the impulse alone sets the rebound and gravity
  // bends it down.
  body->SetVelocity(Vec3(0));
  body->SetUseGravity(true);
  body->AddForce(-s * kDeflectImpulse, engine::ForceMode::Impulse);
  // Later casts now pass through the player, while anything else in the mask still ends the shell.
  shellData.Mask &= ~engine::Layers::Bit(engine::kLayerPlayer);
  StopTrail();
  reflected = true;
  return true;
}

void Shell::OnHit(const engine::RaycastHit& hit) {
  Player* player = PlayerOnHit(hit);
  if (player && player->InvulnerableToBullets) {
    // A ninja leaping at an enemy sends the shell back, faster and off to one side.
    if (engine::Rigidbody* body = shellData.Phys.Get()) {
      // A shell flying at (12, 0) is reversed to (-12, 0), turned to about (-10.4, -6) or (-10.4,
      // 6), and tripled to a speed of 36.
      float turn = engine::Random::Value() > 0.5f ? kBounceDegrees : -kBounceDegrees;
      body->SetVelocity(RotateXY(-body->velocity(), turn) * kBounceSpeedFactor);
    }
    // The mask keeps the player's layer here, unlike in TryDeflect, so a later hit on a player who
    // is no longer invulnerable still destroys the shell, but without damage.
    reflected = true;
    return;
  }
  if (!reflected) ShotResolver::Resolver(hit, PushForce);
  DestroyShell();
}

void Shell::FixedUpdate() {
  if (!isChecked) return;
  Player* player = TargetPlayer();
  engine::Rigidbody* body = shellData.Phys.Get();
  if (!player || !body) return;
  FaceVelocity();
  TryDeflect(*player);
  // Read only now, because a deflection may just have changed it.
  Vec3 v = body->velocity();
  // The ray covers two steps of travel, so successive rays overlap and leave no gap along the
  // path. At 12 units per second and a step of 0.02 s it is 0.48 units long.
  float length = engine::Magnitude(v) * engine::Time::fixedDeltaTime() * 2;
  engine::RaycastHit hit;
  if (length > 0 &&
      engine::Physics::Raycast(transform().position(), engine::Normalized(v), hit, length,
                               shellData.Mask, engine::QueryTriggerInteraction::UseGlobal, Self()))
    OnHit(hit);
}

namespace Game::Enemy::Shell {

engine::TrailRenderer* LaserShell::TrailRenderer() const { return trailRenderer.Get(); }

void LaserShell::StopTrail() {
  if (engine::TrailRenderer* t = trailRenderer.Get()) t->SetEnabled(false);
}

void LaserShell::FixedUpdate() {
  if (!isChecked) return;
  Player* player = TargetPlayer();
  engine::TrailRenderer* streak = trailRenderer.Get();
  if (!player || !shellData.Phys) return;
  FaceVelocity();
  // Without recorded points there is no streak to test, and the deflection waits for a later step
  // too.
  if (!streak || streak->positionCount() == 0) return;
  TryDeflect(*player);
  engine::RaycastHit hit;
  if (engine::Physics::Linecast(streak->GetPosition(0),
                                streak->GetPosition(streak->positionCount() - 1), hit,
                                shellData.Mask, engine::QueryTriggerInteraction::UseGlobal, Self()))
    OnHit(hit);
}

}  // namespace Game::Enemy::Shell
