#pragma once
// The bottom layer of the game: where play stands. The level controller is a LevelView
// (which level, which stage, the room placed now, the boss, the level's notifications);
// the game handler answers IPlayState (the level being played, the ninja, the player's
// profile); the enemy registry answers IEnemyRoster. Everything above reads them from the
// world's StageContext instead of asking the game handler, so the player, the enemies, the
// economy and the presentation never include the level flow.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"

#include "src/stage/bound.h"

namespace engine {
class Component;
class SceneObject;
}  // namespace engine
class Player;
class PlayerProfile;
class Stage;

// What the layers below the level flow may know of the level. The level controller is one.
class LevelView {
 public:
  virtual ~LevelView() = default;

  engine::Signal<bool> StageComplete;  // a stage other than the last is finished
  engine::Signal<bool> LevelComplete;  // the last stage is finished
  engine::Signal<> Load;               // the very start of every stage load

  // 0-based index of the stage being played.
  int CurrStageNumber = 0;
  engine::Ref<Stage> CurrentStage;
  engine::Ref<engine::SceneObject> Boss;
  std::string StageColorScheme;  // name of the level's colour scheme

  virtual int GetNumLevel() const { return 0; }
  // Whether a boss arrival takes the ninja over on this stage (a dialogue is authored for
  // it and the arrival is wired).
  virtual bool BossArrivalTakesOver() const { return false; }
};

// The level being played, as the game handler holds it.
class IPlayState {
 public:
  virtual ~IPlayState() = default;
  virtual LevelView* Level() const { return nullptr; }
  virtual ::Player* ThePlayer() const { return nullptr; }
  virtual ::PlayerProfile* Profile() const { return nullptr; }
};

// The scene's enemy registry, as the stage and the level flow use it. Enemies are named by
// the object that carries them (a boss copy, a hit of a line test).
class IEnemyRoster {
 public:
  virtual ~IEnemyRoster() = default;
  // Listed enemies that are not dead.
  virtual int EnemiesCount() const { return 0; }
  // Every listed enemy, in registration order.
  virtual std::vector<engine::Ref<engine::Component>> Enemies() const { return {}; }
  // Every listed enemy starts attacking with its limb aiming on.
  virtual void StartAttackAll() {}
  // The enemy on this object stops attacking (the boss riding off in the end elevator).
  virtual void StopAttack(engine::SceneObject& enemy) { (void)enemy; }
  virtual bool IsDead(engine::SceneObject& enemy) const {
    (void)enemy;
    return false;
  }
  // A freshly placed boss: no start delay; attackSpeed > 0 overrides its attack speed.
  virtual void PrepareBoss(engine::SceneObject& boss, float attackSpeed) {
    (void)boss, (void)attackSpeed;
  }
};

class StageContext {
 public:
  // The current world's context.
  static StageContext& Of();

  Bound<IPlayState> play;       // the game handler binds itself as it wakes
  Bound<IEnemyRoster> enemies;  // the enemy registry binds itself as it wakes

  // Facts the enemy registry raises: its list became empty; any enemy left it dead.
  engine::Signal<> EnemiesOver;
  engine::Signal<> EnemyDead;
  // Raised once per death of the ninja, before it falls.
  engine::Signal<> PlayerDied;
  // The start elevator's ride into a stage other than the first begins (true), and the
  // ninja steps off it (false).
  engine::Signal<bool> StartRide;

  LevelView* Level() const { return play->Level(); }
  ::Player* ThePlayer() const { return play->ThePlayer(); }
  ::PlayerProfile* Profile() const { return play->Profile(); }
  Stage* CurrentStage() const;
};
