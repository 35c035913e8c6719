// The level flow's costs on the main thread: the save written at every finished stage,
// the read at every level start, a stage copy replaced, and the event queue's pass.

#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/platform/save_queue.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/game/level_controll.h"
#include "src/game/scene_load.h"
#include "src/player/player.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"

using namespace engine;

// range(0): 0 = the frame's side (the record handed to the save worker), 1 = until the
// record is on the disk (the worker's write and sync).
static void BM_SaveProgress(benchmark::State& state) {
  Log::SetQuiet(true);
  TestWorld tw;
  int level = 1;
  for (auto _ : state) {
    ++level;
    StaticGameObserver::SaveProgress(level, level % 8);
    if (state.range(0) == 1) tw.runtime().saves().Flush();
  }
  tw.runtime().saves().Flush();
}
BENCHMARK(BM_SaveProgress)->ArgName("to_disk")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_LoadProgress(benchmark::State& state) {
  TestWorld tw;
  StaticGameObserver::SaveProgress(12, 3);
  int level = 0, stage = 0;
  for (auto _ : state) {
    StaticGameObserver::LoadStartProgress(level, stage);
    benchmark::DoNotOptimize(level + stage);
  }
}
BENCHMARK(BM_LoadProgress)->Unit(benchmark::kMicrosecond);

// A room of about the size of an authored one: 60 objects under the stage root.
static void BM_ReplaceStage(benchmark::State& state) {
  Log::SetQuiet(true);
  TestWorld tw;
  Templates::Register("Location 1", [](SceneObject& root) {
    auto* s = root.AddComponent<Stage>();
    for (int i = 0; i < 60; ++i) CreateObject("Part" + std::to_string(i), &root);
    s->startElevator = CreateObject("Start", &root);
    s->endElevator = CreateObject("End", &root);
    s->endElevator->transform().SetLocalPosition({20, 0, 0});
  });
  tw.world().AddSceneToBuild("LVL$Bench$1", [](Scene&) {
    auto* gh = CreateObject("GameHandler")->AddComponent<GameHandler>();
    auto* level = CreateObject("Level")->AddComponent<LevelControll>();
    auto* player = CreateObject("Player")->AddComponent<Player>();
    gh->levelControll = level;
    gh->Player = player;
    level->player = player;
    level->stages = {Template{"Location 1"}, Template{"Location 1"}};
  });
  tw.world().LoadSceneNow(0);
  BaseLevel* level = GameHandler::Singleton()->Level();
  level->StartGame();
  for (auto _ : state) {
    level->RestartStage();
    tw.Step();
  }
}
BENCHMARK(BM_ReplaceStage)->Unit(benchmark::kMicrosecond);

namespace {
struct IdleEvent : EventGame {
  int updates = 0;
  void StartEvent() override {}
  void Update() override { ++updates; }
  void End() override {}
};
}  // namespace

static void BM_EventQueuePass(benchmark::State& state) {
  GameHandler::GameEventHandler queue;
  for (int i = 0; i < state.range(0); ++i) queue.AddEvent(std::make_shared<IdleEvent>());
  for (auto _ : state) queue.Update();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EventQueuePass)->Arg(3)->Arg(64);

static void BM_LevelListOf30Scenes(benchmark::State& state) {
  for (auto _ : state) {
    int found = 0;
    for (int n = 1; n <= 30; ++n)
      found += SceneLoad::ParseLevel("LVL$Forest$" + std::to_string(n)) ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_LevelListOf30Scenes)->Unit(benchmark::kMicrosecond);
