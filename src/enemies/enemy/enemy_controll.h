#pragma once
// The scene's one list of living enemies: drives them every frame and tells the stage when
// its last enemy has died. It holds references only; enemies remove themselves.

#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/scene/component.h"
#include "src/game/flow_hooks.h"

class Player;

namespace Game::Enemy {

class Enemy;

class EnemyControll : public engine::Component {
 public:
  static EnemyControll* Singleton() { return singleton_.Get(); }

  engine::Signal<> EnemiesOver;  // a removal left the list empty
  engine::Signal<> EnemyDead;    // any successful removal
  engine::Ref<Player> target;

  // Listed enemies that are not dead.
  int EnemiesCount() const;
  void AddEnemy(Enemy* enemy);
  void RemoveEnemy(Enemy* enemy);
  bool CheckNoEnemy() const { return enemies_.empty(); }
  // A copy in registration order, safe to iterate while enemies die.
  std::vector<Enemy*> GetArray() const;

  void OnCreate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ConnectHooks();
  static inline engine::Ref<EnemyControll> singleton_;
  std::vector<engine::Ref<Enemy>> enemies_;
};

// The calls of the boss arrival into its talking boss (src/enemies/enemy/boss_arrival_hooks.cpp).
void ConnectBossArrivalHooks(LevelFlowHooks::Enemies& hooks, const engine::Object* owner);

}  // namespace Game::Enemy
