#pragma once
// A stand-in enemy for the player's tests: a box on the "Enemy" layer that is an
// IEnemyTarget, listed by a stand-in registry bound to the stage context. A hit moves it off the
// "Enemy" layer, as a real enemy's does.

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/scene/world.h"

#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/stage/stage_context.h"

struct FakeEnemy : engine::Component, IEnemyTarget {
  int damage = 0;
  int deathSubscriptions = 0;
  engine::Vec3 lastImpulse{0};
  std::vector<std::string> log;
  engine::BoxCollider* box = nullptr;
  Player* subscriber = nullptr;

  void Die() {
    if (subscriber && deathSubscriptions > 0) subscriber->OnJumpEnemyDie();
  }

  engine::Bounds ColliderBounds() const override { return box->bounds(); }
  void TakeDamage(int d) override {
    damage += d;
    box->gameObject().SetLayer(engine::kLayerEnemyRagdoll);
  }
  void AddRagdollForce(const engine::Vec3& f) override { lastImpulse = f; }
  void StartMove() override { log.push_back("start"); }
  void StopMove() override { log.push_back("stop"); }
  void SubscribeDeath(Player& p, bool on) override {
    log.push_back(on ? "subscribe" : "unsubscribe");
    subscriber = &p;
    if (on)
      ++deathSubscriptions;
    else if (deathSubscriptions > 0)
      --deathSubscriptions;
  }
  void GotUp() override {}
};

// The registry as the stage context lists it.
struct FakeRegistry final : IEnemyRoster {
  std::vector<engine::Ref<engine::Component>> enemies;

  FakeRegistry() { StageContext::Of().enemies.Bind(static_cast<IEnemyRoster&>(*this)); }
  FakeRegistry(const FakeRegistry&) = delete;
  FakeRegistry& operator=(const FakeRegistry&) = delete;

  std::vector<engine::Ref<engine::Component>> Enemies() const override { return enemies; }

  FakeEnemy* Add(const engine::Vec3& at, const engine::Vec3& size = {1, 2, 1}) {
    engine::Construction c;
    engine::SceneObject* o = engine::CreateObject("enemy");
    o->transform().SetPosition(at);
    auto* e = o->AddComponent<FakeEnemy>();
    engine::SceneObject* body = engine::CreateObject("body", o);
    body->SetLayer(engine::kLayerEnemy);
    e->box = body->AddComponent<engine::BoxCollider>();
    e->box->SetSize(size);
    e->box->SetIsTrigger(true);  // the ninja leaps through enemies
    enemies.push_back(e);
    return e;
  }
};
