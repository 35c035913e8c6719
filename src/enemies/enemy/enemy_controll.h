#pragma once
// The scene's one list of living enemies: drives them every frame and tells the stage when
// its last enemy has died. It holds references only; enemies remove themselves.

#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/scene/component.h"

#include "src/stage/stage_context.h"

class Player;

namespace Game::Enemy {

class Enemy;

class EnemyControll : public engine::Component, public IEnemyRoster {
 public:
  static EnemyControll* Singleton() { return singleton_.Get(); }

  engine::Signal<> EnemiesOver;  // a removal left the list empty
  engine::Signal<> EnemyDead;    // any successful removal
  engine::Ref<Player> target;

  int EnemiesCount() const override;
  std::vector<engine::Ref<engine::Component>> Enemies() const override;
  void StartAttackAll() override;
  void StopAttack(engine::SceneObject& enemy) override;
  bool IsDead(engine::SceneObject& enemy) const override;
  void PrepareBoss(engine::SceneObject& boss, float attackSpeed) override;
  void AddEnemy(Enemy* enemy);
  void RemoveEnemy(Enemy* enemy);
  bool CheckNoEnemy() const { return enemies_.empty(); }
  // A copy in registration order, safe to iterate while enemies die.
  std::vector<Enemy*> GetArray() const;

  void OnCreate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<EnemyControll> singleton_;
  std::vector<engine::Ref<Enemy>> enemies_;
};

}  // namespace Game::Enemy
