#include "src/enemies/enemy/weapon.h"

#include <cmath>
#include <string>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/shell.h"
#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/player/take_damag.h"

namespace Game::Enemy::Weapon {

using engine::Vec3;

Vec3 Weapon::FirePointPosition() const {
  engine::SceneObject* fp = firePoint.Get();
  return fp ? fp->transform().position() : transform().position();
}

Vec3 Weapon::GetFireNormalize() const {
  engine::SceneObject* fp = firePoint.Get();
  return fp ? fp->transform().forward() : transform().forward();
}

Vec3 Weapon::GetPosFire() const {
  Vec3 p = FirePointPosition();
  return {p.x, p.y, 0};
}

void Weapon::SetDirection(const Vec3& direction) {
  engine::SceneObject* b = baseWeapon.Get();
  if (!b || engine::Normalized(direction) == Vec3(0)) return;
  // Only a real turn touches the transform (each change makes the next ray resync).
  engine::Quat aim = engine::LookRotation(direction, engine::Up());
  if (std::fabs(glm::dot(b->transform().rotation(), aim)) < 1 - 1e-7f)
    b->transform().SetRotation(aim);
}

void Weapon::SetRotation(const engine::Quat& rotation) {
  if (engine::SceneObject* b = baseWeapon.Get()) b->transform().SetRotation(rotation);
}

void Weapon::Fire(engine::Transform* target) {
  if (!target) return;
  PlayerContext::Of().sounds->PlayEnemyAttackSound();
  ::Shell* shell = ShellGenerator::CreateShell(shellTemplate, *this);
  Vec3 direction = engine::Normalized(target->position() - FirePointPosition());
  if (shell) shell->StartFly(direction);
  CallFire();
  OnFire(engine::Ray{FirePointPosition(), direction});
}

void RaycastWeapon::Fire(engine::Transform* target) {
  if (!target) return;
  PlayerContext::Of().sounds->PlayEnemyAttackSound();
  Vec3 origin = FirePointPosition();
  Vec3 direction = engine::Normalized(target->position() - origin);
  CallFire();
  // The ray follows the barrel (held still through the wind-up), and walls do not stop it.
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(origin, GetFireNormalize(), hit, Distance,
                               engine::Layers::Bit(engine::kLayerPlayer)))
    ShotResolver::Resolver(hit, static_cast<float>(PushForce));
  OnFire(engine::Ray{origin, direction});
}

void Laser::Fire(engine::Transform*) {
  PlayerContext::Of().sounds->PlayEnemyAttackSound();
  ::Shell* shell = ShellGenerator::CreateShell(shellTemplate, *this);
  if (shell) shell->StartFly(GetFireNormalize());
  CallFire();
  OnFire(engine::Ray{FirePointPosition(), GetFireNormalize()});
}

}  // namespace Game::Enemy::Weapon

namespace {

// The object a hit names: the collider's own, or its body's when only that carries `T`.
template <class T>
T* OnHitObject(const engine::RaycastHit& hit) {
  engine::Collider* c = hit.collider.Get();
  if (!c) return nullptr;
  if (T* t = c->gameObject().GetComponent<T>()) return t;
  engine::Rigidbody* rb = c->attachedRigidbody();
  return rb && &rb->gameObject() != &c->gameObject() ? rb->gameObject().GetComponent<T>() : nullptr;
}

// Shells fly among the room's objects, so they leave with the stage of the enemy that
// fired them; an enemy standing on its own (a boss) leaves them in the scene.
engine::SceneObject* StageOf(engine::SceneObject& shooter) {
  engine::SceneObject* top = &shooter;
  while (top->parent()) top = top->parent();
  return top->GetComponent<Game::Enemy::Enemy>() ? nullptr : top;
}

}  // namespace

Shell* ShellGenerator::CreateShell(const engine::Template& shellTemplate,
                                   Game::Enemy::Weapon::Weapon& weapon) {
  // A weapon without a shell (a ray weapon) makes none; an unknown name is logged below.
  if (shellTemplate.name.empty()) return nullptr;
  engine::Vec3 forward = weapon.GetFireNormalize();
  engine::SceneObject* copy =
      shellTemplate.Instantiate(weapon.GetPosFire(), engine::LookRotation(forward, engine::Up()));
  if (!copy) return nullptr;
  Shell* shell = copy->GetComponent<Shell>();
  if (!shell) {
    engine::Destroy(copy);
    return nullptr;
  }
  if (engine::SceneObject* stage = StageOf(weapon.gameObject());
      stage && stage != &weapon.gameObject())
    copy->SetParent(stage, true);
  shell->SetParamsRigidbody();
  shell->StartFly(forward);
  if (copy->name().find("Shuriken") != std::string::npos)
    copy->transform().SetRotation(engine::Euler(0, -90, 0));
  return shell;
}

void ShotResolver::Resolver(const engine::RaycastHit& hit, float pushForce) {
  TakeDamag* receiver = OnHitObject<TakeDamag>(hit);
  if (!receiver) return;
  if (engine::Rigidbody* body = hit.rigidbody.Get()) {
    Player* player = body->gameObject().GetComponent<Player>();
    if (!player || !player->IsInvulnerable())
      body->AddForce(-hit.normal * body->mass() * pushForce, engine::ForceMode::Impulse);
  }
  receiver->AddDamag();
}
