/*
 * Runs an enemy's life from set-up to removal. OnCreate gathers the model's parts and prepares the
 * attack cycle, Start adds the attack icon and enters the enemy in the EnemyControll registry, and
 * the registry then drives Tick through UpdateTick. TakeDamage lowers the health, calls Kill when
 * it runs out, and raises OnTakeDamage, whose handler drops the body as a ragdoll. A kind that
 * survives a hit returns through GetUp and then GotUp, which reverses the handler's changes.
 */
#include "src/enemies/enemy/enemy.h"

#include "engine/anim/animator.h"
#include "engine/anim/ik_solvers.h"
#include "engine/anim/ragdoll_blender.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/attack_icon.h"
#include "src/enemies/enemy/enemy_controll.h"
#include "src/enemies/enemy/shooter.h"
#include "src/enemies/enemy/weapon.h"
#include "src/player/entity_blood.h"
#include "src/player/player.h"
#include "src/player/ragdoll.h"

namespace Game::Enemy {

using engine::SceneObject;

int Enemy::Run() {
  static const int id = engine::Animator::StringToHash("Run");
  return id;
}

int Enemy::Idle() {
  static const int id = engine::Animator::StringToHash("Idle");
  return id;
}

bool Enemy::BaseRootActive() const {
  SceneObject* root = baseRoot.Get();
  return root && root->activeInHierarchy();
}

void Enemy::OnCreate() {
  NeedUpdateTarget = true;
  Collider = GetComponentInChildren<engine::Collider>(true);
  // Through the member pointer the kind's own handler runs.
  OnTakeDamage.Add(this, &Enemy::OnTakeDamageHandler);
  if (SceneObject* root = baseRoot.Get()) {
    animator = root->GetComponentInChildren<engine::Animator>(true);
    ikFabrics.clear();
    for (auto* s : root->GetComponentsInChildren<engine::FabrikSolver>(true))
      ikFabrics.push_back(s);
    Ragdoll = root->GetComponentInChildren<::Ragdoll>(true);
    ragdollBlender = root->GetComponentInChildren<engine::RagdollBlender>(true);
  }
  orientation = Orientation{};
  orientation.Init(this);
  Weapon::Weapon* w = weapon.Get();
  // The pattern is taken from the weapon's own object. Without a weapon the cycle gets null for
  // both, and UpdateTarget returns at once.
  attackTarget.Init(w, this, w ? w->gameObject().GetComponent<IShooter>() : nullptr);
}

void Enemy::Start() {
  if (SceneObject* copy =
          attackIconTemplate.valid() ? attackIconTemplate.Instantiate(&gameObject()) : nullptr) {
    IconAttack = copy->GetComponentInChildren<AttackIcon>(true);
    // The icon keeps its authored size whatever the enemy's scale.
    engine::Vec3 own = transform().localScale();
    engine::Vec3 scale = copy->transform().localScale();
    // Dividing cancels the parent's scale: on an enemy scaled by 2, an icon authored at 1 gets 0.5
    // and shows at 1 again. No axis of the enemy's scale may be zero. The position below is not
    // corrected, so an offset of 2.6 becomes 5.2 there.
    copy->transform().SetLocalScale({scale.x / own.x, scale.y / own.y, scale.z / own.z});
    copy->transform().SetLocalPosition(posAttackIcon);
    if (AttackIcon* icon = IconAttack.Get()) icon->SetAttackTarget(&attackTarget);
  }
  if (EnemyControll* reg = EnemyControll::Singleton()) reg->AddEnemy(this);
  if (SceneObject* loose = weaponForRagdoll.Get()) loose->SetActive(false);
}

void Enemy::OnDestroy() {
  // After a death this finds nothing, because Kill has already taken the enemy off the list, so
  // the death is not counted twice.
  if (EnemyControll* reg = EnemyControll::Singleton()) reg->RemoveEnemy(this);
  OnTakeDamage.Remove(this, &Enemy::OnTakeDamageHandler);
}

void Enemy::Tick(Player& target) {
  // Returning here also freezes the attack timers, so the cycle later resumes where it stopped.
  if (!NeedUpdateTarget || lay) return;
  orientation.UpdateTarget(target.transform().position());
  attackTarget.UpdateTarget(target, engine::Time::deltaTime());
}

void Enemy::UpdateTick(Player* target) {
  if (target) Tick(*target);
}

engine::Bounds Enemy::ColliderBounds() const {
  engine::Collider* col = Collider.Get();
  return col ? col->bounds() : engine::Bounds{};
}

void Enemy::AddRagdollForce(const engine::Vec3& force) {
  if (::Ragdoll* r = Ragdoll.Get()) r->AddForce(force);
}

void Enemy::SubscribeDeath(Player& player, bool subscribe) {
  if (subscribe)
    OnDie.Add(&player, &Player::OnJumpEnemyDie);
  else
    OnDie.Remove(&player, &Player::OnJumpEnemyDie);
}

engine::SceneObject* Enemy::WeaponObject() const {
  Weapon::Weapon* w = weapon.Get();
  return w ? &w->gameObject() : nullptr;
}

void Enemy::TakeDamage(int damage) {
  if (Invincible) return;
  Health -= damage;
  // Death is handled before the damage signal, so OnTakeDamage handlers already see IsDead. A
  // killing hit still reaches OnTakeDamageHandler, which is what makes the body fall.
  if (Health <= 0) Kill();
  OnTakeDamage(damage);
}

void Enemy::Kill() {
  IsDead = true;
  if (AttackIcon* icon = IconAttack.Get()) icon->gameObject().SetActive(false);
  // Removing the last enemy raises EnemiesOver from inside this call, before this enemy's own
  // OnDie.
  if (EnemyControll* reg = EnemyControll::Singleton()) reg->RemoveEnemy(this);
  if (engine::Renderer* r = renderer.Get(); r && deadMaterial) r->SetMaterial(deadMaterial);
  // Here the destruction is only scheduled, so the object still exists when the OnDie handlers
  // run.
  CallKill();
  OnDie();
}

void Enemy::CallKill() { engine::Destroy(&gameObject(), kRemoveDelay); }

void Enemy::OnTakeDamageHandler(int) {
  if (SceneObject* loose = weaponForRagdoll.Get()) loose->SetActive(true);
  if (Weapon::Weapon* held = weapon.Get()) held->gameObject().SetActive(false);
  if (EntityBlood* b = blood.Get()) b->ShowBlood();
  // The solvers and the animator both pose the bones, so they are switched off to leave the body
  // to the ragdoll.
  SetActiveIKFabrics(false);
  if (auto* a = GetComponentInChildren<engine::Animator>(true)) a->SetEnabled(false);
  gameObject().SetLayer(engine::kLayerEnemyDeadParts);
  if (::Ragdoll* rd = Ragdoll.Get()) rd->SetMask(engine::kLayerEnemyDeadParts);
}

Weapon::Weapon* Enemy::GetWeapon() const { return weapon.Get(); }

void Enemy::RunAnim() {
  if (engine::Animator* a = animator.Get()) a->SetTrigger(Run());
}

void Enemy::IdleAnim() {
  if (engine::Animator* a = animator.Get()) a->SetTrigger(Idle());
}

std::vector<engine::Material*> Enemy::GetMaterials() {
  std::vector<engine::Material*> out;
  for (auto* r : gameObject().GetComponentsInChildren<engine::Renderer>(true))
    out.push_back(r->material());
  return out;
}

void Enemy::GetUp() {
  ::Ragdoll* rd = Ragdoll.Get();
  SceneObject* hips = rd ? rd->Hips.Get() : nullptr;
  if (hips) {
    engine::Vec3 at = transform().position();
    // The root moves under the fallen body along x only, keeping its height and depth. With the
    // root at x 4 and the hips at 6.5, the root goes to 6.5. The hips are reset afterwards,
    // because resetting them first would lose the place where the body landed.
    at.x = hips->transform().position().x;
    transform().SetPosition(at);
    hips->transform().SetLocalPosition(engine::Vec3(0));
  }
  if (engine::Animator* a = animator.Get()) a->SetEnabled(true);
  if (engine::RagdollBlender* b = ragdollBlender.Get()) b->StartGetUp();
}

void Enemy::GotUp() {
  Invincible = false;
  ::Ragdoll* rd = Ragdoll.Get();
  // Drops the speed left from the fall, so it does not carry over into the standing pose.
  if (rd) rd->ZeroVelocity();
  if (SceneObject* loose = weaponForRagdoll.Get()) loose->SetActive(false);
  if (Weapon::Weapon* held = weapon.Get()) held->gameObject().SetActive(true);
  // Uses the solvers gathered in OnCreate, skipping those destroyed since. The animator needs no
  // step here, as GetUp has already enabled it.
  for (auto& s : ikFabrics)
    if (s) s->SetEnabled(true);
  gameObject().SetLayer(engine::kLayerEnemy);
  if (rd) rd->SetMask(engine::kLayerEnemyRagdoll);
  lay = false;
}

// Removes the enemy at once and without Kill, so OnDie is not raised and there is no delay.
void Enemy::DestroyAll() { engine::Destroy(&gameObject()); }

std::vector<engine::FabrikSolver*> Enemy::FindIKFabrics() const {
  SceneObject* root = baseRoot.Get();
  if (!root) return {};
  return root->GetComponentsInChildren<engine::FabrikSolver>(true);
}

void Enemy::SetActiveIKFabrics(bool active) {
  for (auto* s : FindIKFabrics()) s->SetEnabled(active);
}

}  // namespace Game::Enemy
