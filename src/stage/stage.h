#pragma once
// One room of a level, placed by the level controller from a stage template. It watches
// for its own completion every frame (the player within reach of the end elevator, and on
// the last stage the boss dead) and drives its stage events.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

class Stage;

// The ninja as a room places it.
class StagePlayer : public engine::Component {
 public:
  virtual void PlayerTeleport(const engine::Vec3& position) = 0;
};

// What a room counts among its chests (the chests of the economy are).
class IStageChest {
 public:
  virtual ~IStageChest() = default;
  virtual bool Opened() const = 0;
};

// Base of the components hooked into a stage's load, update, late update and unload
// (the elevators and the exit arrow).
class StageEvent : public engine::Component {
 public:
  engine::Ref<Stage> stage;

  void LoadStage(Stage* s);
  void UpdateStage() { CallUpdateStage(); }
  void LateUpdateStage() { CallLateUpdateStage(); }
  void UnLoadStage() { CallUnLoadStage(); }

  // The platform that carries a rider out of the room, for the event that has one (the end
  // elevator), and where the rider stands on it, in the platform's space.
  virtual engine::SceneObject* ExitPlatform() const { return nullptr; }
  virtual engine::Vec3 RiderPosition() const { return {}; }

 protected:
  virtual void CallLoadStage() {}
  virtual void CallUpdateStage() {}
  virtual void CallLateUpdateStage() {}
  virtual void CallUnLoadStage() {}
};

class Stage : public engine::Component {
 public:
  // The player within this distance of the end elevator completes the stage.
  static constexpr float kCompletionDistance = 2.3f;

  // Raised once, when the stage is completed.
  engine::Signal<bool> StageComplete;

  // Authored in the stage template.
  float widthStage = 10;            // depth of the room along z
  engine::Vec2 hegihtStage{0, 10};  // height range of the room
  engine::Ref<engine::SceneObject> startElevator;
  engine::Ref<engine::SceneObject> endElevator;
  using Parts = std::vector<engine::Ref<engine::SceneObject>>;  // objects carrying renderers
  Parts Wallstripes, Walls, Floor, ElevatorDoors, ElevatorFrames, Balks, Windows;
  engine::Ref<engine::SceneObject> Background;
  engine::Ref<engine::SceneObject> BossPlace;
  engine::Ref<engine::SceneObject> NarrativeBossPlace;
  std::vector<engine::Ref<StageEvent>> stageEvents;

  // Set at run time.
  engine::Ref<StagePlayer> PlayerStage;
  std::vector<engine::Ref<engine::Component>> Chests;
  std::vector<engine::Ref<engine::Component>> Breakables;

  void InitStage(StagePlayer* player);
  void DisableStage();

  // True when the level has no boss, its boss has left the scene, or it is dead.
  bool IsBossDead() const;
  float GetDistToEnd() const;
  float GetDistToStart() const;
  engine::Vec3 GetPlayerSpawnPosition() const;
  engine::Vec2 GetWidth() const;
  engine::Vec2 GetHeight() const { return hegihtStage; }
  bool GetEnemyOver() const { return enemyOver; }
  bool IsCompleted() const { return stageCompleted; }

  void OnCreate() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void EnemyKillOnStage() { enemyOver = true; }
  void UnsubscribeEnemiesOver();

  bool enemyOver = false;
  bool stageCompleted = false;
  engine::Connection enemiesOver_;
};
