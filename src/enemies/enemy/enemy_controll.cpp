#include "src/enemies/enemy/enemy_controll.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/warning_attack_enemy_ui.h"
#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/player/ragdoll.h"
#include "src/stage/pause.h"
#include "src/stage/stage_context.h"

namespace Game::Enemy {

void EnemyControll::AddEnemy(Enemy* enemy) { enemies_.push_back(enemy); }

void EnemyControll::RemoveEnemy(Enemy* enemy) {
  auto it = std::find_if(enemies_.begin(), enemies_.end(),
                         [enemy](const auto& e) { return e.Get() == enemy; });
  if (it == enemies_.end()) return;
  enemies_.erase(it);
  EnemyDead();
  StageContext& context = StageContext::Of();
  context.EnemyDead();
  if (enemies_.empty()) {
    EnemiesOver();
    context.EnemiesOver();
  }
}

std::vector<Enemy*> EnemyControll::GetArray() const {
  std::vector<Enemy*> out;
  out.reserve(enemies_.size());
  for (const auto& e : enemies_)
    if (Enemy* p = e.Get()) out.push_back(p);
  return out;
}

void EnemyControll::OnCreate() {
  if (EnemyControll* other = singleton_.Get(); other && other != this) {
    engine::Destroy(&gameObject());
    return;
  }
  singleton_ = this;
  StageContext::Of().enemies.Bind(this);
  // The ninja leaps through enemies, standing, lying or dead: it cuts them by its attack
  // volume, never by bumping into their bodies.
  for (int ninja : {engine::kLayerPlayer, engine::kLayerPlayerRagdoll})
    for (int enemy :
         {engine::kLayerEnemy, engine::kLayerEnemyRagdoll, engine::kLayerEnemyDeadParts})
      engine::Physics::IgnoreLayerCollision(ninja, enemy);
  // A standing enemy's bones follow its animation inside its own body: nothing comes of
  // them touching that body or each other, and forty enemies would test it every step.
  engine::Physics::IgnoreLayerCollision(engine::kLayerEnemy, engine::kLayerEnemyRagdoll);
  engine::Physics::IgnoreLayerCollision(engine::kLayerEnemyRagdoll, engine::kLayerEnemyRagdoll);
}

void EnemyControll::OnDestroy() {
  if (singleton_.Get() == this) singleton_ = nullptr;
}

void EnemyControll::Update() {
  if (Pause::IsPause()) return;
  // The count is read at every step: enemies that die during the pass shorten it.
  for (size_t i = 0; i < enemies_.size(); ++i) {
    if (Enemy* e = enemies_[i].Get()) e->UpdateTick(target.Get());
  }
}

int EnemyControll::EnemiesCount() const {
  return static_cast<int>(std::count_if(enemies_.begin(), enemies_.end(),
                                        [](const auto& e) { return e && !e->IsDead; }));
}

std::vector<engine::Ref<engine::Component>> EnemyControll::Enemies() const {
  std::vector<engine::Ref<engine::Component>> out;
  for (Enemy* e : GetArray()) out.emplace_back(e);
  return out;
}

// The fight begins: every enemy starts its attack cycle and aims its limbs again.
void EnemyControll::StartAttackAll() {
  for (Enemy* e : GetArray()) {
    e->attackTarget.StartAttack();
    e->SetActiveIKFabrics(true);
  }
  // The warning arrows run with the fight.
  if (WarningAttackEnemyUI* arrows = WarningAttackEnemyUI::Instance())
    arrows->ActiveWithDelay(true, 0);
}

// A freshly placed boss charges at once, at its level's own speed when it has one.
void EnemyControll::PrepareBoss(engine::SceneObject& boss, float attackSpeed) {
  Enemy* e = boss.GetComponentInChildren<Enemy>(true);
  if (!e) return;
  e->attackTarget.StartAttackDelay = 0;
  if (attackSpeed > 0) e->attackTarget.speedAttack = attackSpeed;
}

void EnemyControll::StopAttack(engine::SceneObject& o) {
  if (Enemy* e = o.GetComponentInChildren<Enemy>(true)) e->attackTarget.StopAttack();
}

bool EnemyControll::IsDead(engine::SceneObject& o) const {
  Enemy* e = o.GetComponent<Enemy>();
  return e && e->IsDead;
}

}  // namespace Game::Enemy
