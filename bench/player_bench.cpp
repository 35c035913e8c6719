// The player's per-frame work in a stage with 10 enemies and 5 chests: the aim loop while
// a drag is held (launch vector, path and the preview's obstacle sweeps), the leap attack
// test, and the running step.

#include <benchmark/benchmark.h>

#include "engine/platform/input.h"

#include "src/economy/chest.h"

#include "tests/player/fake_enemy.h"
#include "tests/player/stage_fixture.h"

using namespace engine;

namespace {

struct BenchStage {
  TestWorld tw;
  StageFixture f{{0, 1.0f, 0}};
  FakeRegistry enemies;

  BenchStage() {
    // Enemies spread over the room, some near the ninja so the attack volume overlaps one.
    for (int i = 0; i < 10; ++i) enemies.Add({-6.5f + 1.4f * i, 1.0f + (i % 3) * 3.0f, 0});
    for (int i = 0; i < 5; ++i) {
      Construction c;
      SceneObject* o = CreateObject("chest");
      o->SetLayer(kLayerChest);
      o->transform().SetPosition({-5.0f + 2.5f * i, 0.4f, 0});
      auto* box = o->AddComponent<BoxCollider>();
      box->SetSize({0.8f, 0.8f, 0.8f});
      box->SetIsTrigger(true);
      f.stage->Chests.push_back(o->AddComponent<Game::Chests::Chest>());
    }
    // Hold an aim towards the left wall, so the preview sweeps and cuts.
    tw.Step(20);
    tw.PointerDown({960, 400});
    tw.Step();
    tw.PointerMove({700, 560});
    tw.Step(3);
    f.player->PlayerPhysics().StartMove();
  }
};

}  // namespace

static void BM_PlayerFrame(benchmark::State& state) {
  BenchStage s;
  Player& p = *s.f.player;
  for (auto _ : state) {
    p.UpdateHoverJump(engine::Input::Pointer());
    p.AttackEnemys().UpdateAttack();
    p.PlayerPhysics().MoveRunUpdate();
    // Keep the body where it stands: the run loop is measured, not a changing scene.
    p.PlayerPhysics().StartMove();
  }
  benchmark::DoNotOptimize(p.Aim().GetTrajectory());
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMicrosecond);

static void BM_AimLoopWithPreview(benchmark::State& state) {
  BenchStage s;
  Player& p = *s.f.player;
  for (auto _ : state) p.UpdateHoverJump(engine::Input::Pointer());
  benchmark::DoNotOptimize(p.Aim().Points());
}
BENCHMARK(BM_AimLoopWithPreview)->Unit(benchmark::kMicrosecond);

static void BM_AttackTest(benchmark::State& state) {
  BenchStage s;
  Player& p = *s.f.player;
  for (auto _ : state) p.AttackEnemys().UpdateAttack();
}
BENCHMARK(BM_AttackTest)->Unit(benchmark::kMicrosecond);
