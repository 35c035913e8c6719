#include "src/enemies/enemy/enemy_controll.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/warning_attack_enemy_ui.h"
#include "src/game/flow_hooks.h"
#include "src/game/game_events.h"
#include "src/player/player.h"
#include "src/player/player_hooks.h"
#include "src/player/ragdoll.h"

namespace Game::Enemy {

int EnemyControll::EnemiesCount() const {
  return static_cast<int>(std::count_if(enemies_.begin(), enemies_.end(),
                                        [](const auto& e) { return e && !e->IsDead; }));
}

void EnemyControll::AddEnemy(Enemy* enemy) { enemies_.push_back(enemy); }

void EnemyControll::RemoveEnemy(Enemy* enemy) {
  auto it = std::find_if(enemies_.begin(), enemies_.end(),
                         [enemy](const auto& e) { return e.Get() == enemy; });
  if (it == enemies_.end()) return;
  enemies_.erase(it);
  EnemyDead();
  if (enemies_.empty()) EnemiesOver();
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
  ConnectHooks();
  // The ninja leaps through enemies, standing, lying or dead: it cuts them by its attack
  // volume, never by bumping into their bodies.
  for (int ninja : {engine::kLayerPlayer, engine::kLayerPlayerRagdoll})
    for (int enemy : {engine::kLayerEnemy, engine::kLayerEnemyRagdoll, engine::kLayerEnemyDeadParts})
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

namespace {
Enemy& AsEnemy(engine::Component& c) { return static_cast<Enemy&>(c); }
}  // namespace

void EnemyControll::ConnectHooks() {
  auto& p = ThePlayerHooks().enemies;
  p.GetArray.Connect(this, [this] {
    std::vector<engine::Ref<engine::Component>> out;
    for (Enemy* e : GetArray()) out.emplace_back(e);
    return out;
  });
  p.EnemyOf.Connect(this, [](engine::SceneObject& o) -> engine::Component* {
    return o.GetComponentInParent<Enemy>();
  });
  p.ColliderBounds.Connect(this, [](engine::Component& c) {
    engine::Collider* col = AsEnemy(c).Collider.Get();
    return col ? col->bounds() : engine::Bounds{};
  });
  p.TakeDamage.Connect(this, [](engine::Component& c, int d) { AsEnemy(c).TakeDamage(d); });
  p.AddRagdollForce.Connect(this, [](engine::Component& c, const engine::Vec3& f) {
    if (::Ragdoll* r = AsEnemy(c).Ragdoll.Get()) r->AddForce(f);
  });
  p.StartMove.Connect(this, [](engine::Component& c) { AsEnemy(c).StartMove(); });
  p.StopMove.Connect(this, [](engine::Component& c) { AsEnemy(c).StopMove(); });
  p.SubscribeDeath.Connect(this, [](engine::Component& c, Player& pl, bool on) {
    if (on)
      AsEnemy(c).OnDie.Add(&pl, &Player::OnJumpEnemyDie);
    else
      AsEnemy(c).OnDie.Remove(&pl, &Player::OnJumpEnemyDie);
  });
  p.GotUp.Connect(this, [](engine::Component& c) { AsEnemy(c).GotUp(); });

  auto& f = FlowHooks().enemies;
  f.EnemiesCount.Connect(this, [this] { return EnemiesCount(); });
  f.AddEnemiesOver.Connect(
      this, [this](std::function<void()> fn) { return EnemiesOver.Add(std::move(fn)); });
  f.RemoveEnemiesOver.Connect(this, [this](engine::Connection c) { EnemiesOver.Remove(c); });
  f.AddEnemyDead.Connect(this, [this](std::function<void()> fn) { return EnemyDead.Add(std::move(fn)); });
  f.RemoveEnemyDead.Connect(this, [this](engine::Connection c) { EnemyDead.Remove(c); });
  // The fight begins: every enemy starts its attack cycle and aims its limbs again.
  f.StartAttackAll.Connect(this, [this] {
    for (Enemy* e : GetArray()) {
      e->attackTarget.StartAttack();
      e->SetActiveIKFabrics(true);
    }
    // The warning arrows run with the fight.
    if (WarningAttackEnemyUI* arrows = WarningAttackEnemyUI::Instance()) arrows->ActiveWithDelay(true, 0);
  });
  // A freshly placed boss charges at once, at its level's own speed when it has one.
  f.PrepareBoss.Connect(this, [](engine::SceneObject& boss, float attackSpeed) {
    Enemy* e = boss.GetComponentInChildren<Enemy>(true);
    if (!e) return;
    e->attackTarget.StartAttackDelay = 0;
    if (attackSpeed > 0) e->attackTarget.speedAttack = attackSpeed;
  });
  f.StopAttack.Connect(this, [](engine::SceneObject& o) {
    if (Enemy* e = o.GetComponentInChildren<Enemy>(true)) e->attackTarget.StopAttack();
  });
  f.IsDead.Connect(this, [](engine::SceneObject& o) {
    Enemy* e = o.GetComponent<Enemy>();
    return e && e->IsDead;
  });
  ConnectBossArrivalHooks(f, this);
}

}  // namespace Game::Enemy
