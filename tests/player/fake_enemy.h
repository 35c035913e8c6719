#pragma once
// A stand-in enemy for the player's tests: a box on the "Enemy" layer, wired to the
// player's enemy hooks the way the enemy registry wires real ones. A hit moves it off the
// "Enemy" layer, as a real enemy's does.

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/scene/world.h"

#include "src/player/player.h"
#include "src/player/player_hooks.h"

struct FakeEnemy : engine::Component {
  int damage = 0;
  int deathSubscriptions = 0;
  engine::Vec3 lastImpulse{0};
  std::vector<std::string> log;
  engine::BoxCollider* box = nullptr;
  Player* subscriber = nullptr;

  void Die() {
    if (subscriber && deathSubscriptions > 0) subscriber->OnJumpEnemyDie();
  }
};

struct FakeRegistry {
  std::vector<engine::Ref<engine::Component>> enemies;

  FakeRegistry() {
    auto& h = ThePlayerHooks().enemies;
    h.GetArray.Connect([this] { return enemies; });
    h.EnemyOf.Connect([](engine::SceneObject& o) -> engine::Component* {
      return o.GetComponentInParent<FakeEnemy>();
    });
    h.ColliderBounds.Connect(
        [](engine::Component& c) { return static_cast<FakeEnemy&>(c).box->bounds(); });
    h.TakeDamage.Connect([](engine::Component& c, int d) {
      auto& e = static_cast<FakeEnemy&>(c);
      e.damage += d;
      e.box->gameObject().SetLayer(engine::kLayerEnemyRagdoll);
    });
    h.AddRagdollForce.Connect([](engine::Component& c, const engine::Vec3& f) {
      static_cast<FakeEnemy&>(c).lastImpulse = f;
    });
    h.StartMove.Connect(
        [](engine::Component& c) { static_cast<FakeEnemy&>(c).log.push_back("start"); });
    h.StopMove.Connect(
        [](engine::Component& c) { static_cast<FakeEnemy&>(c).log.push_back("stop"); });
    h.SubscribeDeath.Connect([](engine::Component& c, Player& p, bool on) {
      auto& e = static_cast<FakeEnemy&>(c);
      e.log.push_back(on ? "subscribe" : "unsubscribe");
      e.subscriber = &p;
      if (on)
        ++e.deathSubscriptions;
      else if (e.deathSubscriptions > 0)
        --e.deathSubscriptions;
    });
  }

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
