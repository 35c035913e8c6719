#pragma once
// Every hostile figure of a stage: hit points, turning to face the player, falling as a
// ragdoll when hit, removal a few seconds after death. Kinds derive and override the
// virtual steps.

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/scene/component.h"
#include "engine/scene/templates.h"

#include "src/enemies/enemy/arriving_boss.h"
#include "src/enemies/enemy/attack_target.h"
#include "src/player/animation_controll.h"
#include "src/player/player_context.h"

namespace engine {
class Animator;
class Collider;
class FabrikSolver;
class Material;
class RagdollBlender;
class Renderer;
class SceneObject;
class Transform;
}  // namespace engine
class AttackIcon;
class EntityBlood;
class Player;
class Ragdoll;

namespace Game::Enemy {

class Enemy : public engine::Component, public IEnemyTarget, public IArrivingBoss {
 public:
  engine::Signal<> OnDie;
  engine::Signal<int> OnTakeDamage;
  engine::Ref<engine::Collider> Collider;
  // Copied as a child before the first frame, at `posAttackIcon`.
  engine::Template attackIconTemplate;
  engine::Vec3 posAttackIcon{0, 2.6f, 0};
  // Root of the model: the animator, the IK solvers and the ragdoll live under it.
  engine::Ref<engine::SceneObject> baseRoot;
  // The weapon in hand; its firing pattern sits on the same object.
  engine::Ref<Weapon::Weapon> weapon;
  // Loose copy of the weapon, shown only while the enemy lies as a ragdoll.
  engine::Ref<engine::SceneObject> weaponForRagdoll;
  engine::Ref<EntityBlood> blood;
  std::shared_ptr<engine::Material> deadMaterial;
  engine::Ref<engine::Renderer> renderer;
  engine::Ref<engine::SceneObject> RightFinger;
  Orientation orientation;
  // The authored attack settings and the live attack cycle.
  AttackTarget attackTarget;
  bool Invincible = false;
  bool SpineDirToEnemy = false;
  int Health = 1;
  engine::Ref<AttackIcon> IconAttack;
  engine::Ref<::Ragdoll> Ragdoll;
  engine::Ref<engine::RagdollBlender> ragdollBlender;
  engine::Ref<engine::Animator> animator;
  std::vector<engine::Ref<engine::FabrikSolver>> ikFabrics;
  float layDuration = 0;
  bool lay = false;
  bool NeedUpdateTarget = false;
  bool IsDead = false;

  // Animator ids of the "Run" and "Idle" triggers.
  static int Run();
  static int Idle();

  bool BaseRootActive() const;

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

  virtual void Tick(Player& target);
  void StopMove() override {}
  void StartMove() override {}
  virtual void Kill();
  virtual void CallKill();
  virtual void OnTakeDamageHandler(int damage);

  void UpdateTick(Player* target);
  // The only way to hurt an enemy.
  void TakeDamage(int damage) override;
  engine::Bounds ColliderBounds() const override;
  void AddRagdollForce(const engine::Vec3& force) override;
  void SubscribeDeath(Player& player, bool subscribe) override;
  void SetNeedUpdateTarget(bool on) override { NeedUpdateTarget = on; }
  engine::SceneObject* WeaponObject() const override;
  engine::SceneObject* RightFingerObject() const override { return RightFinger.Get(); }
  Weapon::Weapon* GetWeapon() const;
  void RunAnim() override;
  void IdleAnim() override;
  // Each renderer's own material, in the order the renderers are found.
  std::vector<engine::Material*> GetMaterials() override;
  void GetUp();
  void GotUp() override;
  void DestroyAll();
  // Looks the solvers up afresh under the model's root.
  void SetActiveIKFabrics(bool active) override;

  // Seconds of scaled game time between death and removal.
  static constexpr float kRemoveDelay = 3.0f;

 private:
  std::vector<engine::FabrikSolver*> FindIKFabrics() const;
};

// The ordinary armed soldier.
class EnemySoldier : public Enemy {};

}  // namespace Game::Enemy
