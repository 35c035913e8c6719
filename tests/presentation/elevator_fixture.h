#pragma once
// A level of eight copies of one small room built by the game's own stage-template code
// (floor, walls, ceiling, both elevators with their shafts, the exit arrow's stage event),
// the real ninja and aim pieces, real physics, and a boss whose death the test decides.
// Room: inner width 20 (walls at x = +-10), height 10; start elevator at x = -7, end
// elevator at x = 7, both on the floor.

#include <memory>

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/content/stage_template.h"
#include "src/game/game_events.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/game/level_controll.h"
#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/player/player_template.h"
#include "src/presentation/end_elevator.h"
#include "src/presentation/start_elevator.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"

namespace elevatortest {

struct BossMarker : engine::Component {
  bool dead = false;
};

struct TestLevel : LevelControll {
  int number = 1;
  int GetNumLevel() const override { return number; }
};

class ElevatorTest : public ::testing::Test {
 protected:
  // The enemy registry as far as the stage asks it: whether the test's boss is dead.
  struct BossRoster final : IEnemyRoster {
    bool IsDead(engine::SceneObject& boss) const override {
      auto* m = boss.GetComponent<BossMarker>();
      return m && m->dead;
    }
  };

  static constexpr float kHalfWidth = 10;
  static constexpr float kHeight = 10;

  void SetUp() override {
    Pause::OffPause();
    EventManager::OnStageInited.Clear();
    tw = std::make_unique<engine::TestWorld>();
    content::StageDef def;
    def.name = "Location 90";
    def.size = {2 * kHalfWidth, kHeight};
    def.start = {-7, 0};
    def.end = {7, 0};
    def.boss = {3, 0};
    def.chests = {{0, 0}};
    content::RegisterStageTemplate(def);
    engine::Templates::Register("TestBoss",
                                [](engine::SceneObject& root) { root.AddComponent<BossMarker>(); });
    StageContext::Of().enemies.Own(std::make_unique<BossRoster>());
    {
      engine::Construction c;
      gh = engine::CreateObject("GameHandler")->AddComponent<GameHandler>();
      level = engine::CreateObject("Level")->AddComponent<TestLevel>();
      gh->levelControll = level;
      for (int i = 0; i < 8; ++i) level->stages.push_back({"Location 90"});
      level->bossTemplate = {"TestBoss"};
    }
    BuildAimPieces();
    player = BuildPlayer(*engine::CreateObject("Player"));
    gh->Player = player;
    level->player = player;
  }

  void TearDown() override {
    tw.reset();
    Pause::OffPause();
  }

  // Places stage `n` as the level controller does; no frame has run yet.
  void Load(int n) {
    level->CurrStageNumber = n;
    level->LoadStage(n);
  }
  // Steps until the start ride has handed over (or `frames` have passed).
  void RideIn(int frames = 240) {
    for (int i = 0; i < frames && !walkedOff; ++i) tw->Step();
  }
  void WatchStartElevator() {
    Start()->PlayerExitFromElevatorEvent.Add([this] { walkedOff = true; });
  }

  Stage* CurrentStage() const { return level->CurrentStage.Get(); }
  StartElevator* Start() const {
    return CurrentStage()->gameObject().GetComponentInChildren<StartElevator>();
  }
  EndElevator* End() const {
    return CurrentStage()->gameObject().GetComponentInChildren<EndElevator>();
  }
  bool Scripted() const { return player->StateController().PlayerControll(); }
  engine::Vec3 PlayerPos() const { return player->transform().position(); }
  void Put(engine::Vec3 at) {
    player->transform().SetPosition(at);
    if (engine::Rigidbody* rb = player->rigidbody.Get()) rb->SetVelocity(engine::Vec3(0));
  }
  void KillBoss() { level->Boss->GetComponent<BossMarker>()->dead = true; }

  std::unique_ptr<engine::TestWorld> tw;
  GameHandler* gh = nullptr;
  TestLevel* level = nullptr;
  Player* player = nullptr;
  bool walkedOff = false;
};

}  // namespace elevatortest
