// One frame of a stress room: soldiers in their attack cycle (aim, line of sight, charge,
// icon) and shells in flight (one ray each per physics step), with the physics step
// itself; 10, 20, 40 or 80 soldiers against 50, 200 or 800 shells. The shells fly back
// and forth in open air, so the count stays what the benchmark says. Target: 80 soldiers
// with 800 shells under 1 ms a frame (median).

#include <vector>

#include <benchmark/benchmark.h>

#include "engine/physics/rigidbody.h"
#include "engine/scene/templates.h"

#include "src/enemies/enemy/shell.h"

#include "tests/enemies/fight_fixture.h"

using namespace engine;

namespace {

struct StressRoom {
  TestWorld tw{{.frameTime = 0.02f}};
  DifficultyRepository* difficulty = fight::UseDifficulty(
      {.AttackSpeed = 0.6f, .StartAttackDelay = {0.1f, 0.4f}, .AttackCancellationRadius = 3});
  StageFixture stage{{0, 1, 0}};
  std::vector<Shell*> shells;

  StressRoom(int enemyCount, int shellCount) {
    RegisterAttackIconTemplate();
    fight::RegisterShell("Bullet", 10);
    auto* registry = enemy_test::MakeRegistry();
    registry->target = stage.player;
    // Rows of ten soldiers across the room, as on ledges, all in sight of the ninja.
    for (int i = 0; i < enemyCount; ++i) {
      Construction c;
      Vec3 at{-7.0f + 1.5f * static_cast<float>(i % 10), 3.0f * static_cast<float>(i / 10), 0};
      auto* e = enemy_test::MakeSoldier(at);
      e->attackIconTemplate = {"AttackIcon"};
    }
    // Shells in rows above the room, clear of walls and of the ninja.
    for (int i = 0; i < shellCount; ++i) {
      Vec3 at{-6.0f + 0.6f * static_cast<float>(i % 20), 30.0f + 0.5f * static_cast<float>(i / 20),
              0};
      SceneObject* o = Templates::Instantiate("Bullet", at, Identity());
      auto* s = o->GetComponent<Shell>();
      s->SetParamsRigidbody();
      s->StartFly({i % 2 ? 1.0f : -1.0f, 0, 0});
      shells.push_back(s);
    }
    tw.Step(2);
    StageContext::Of().enemies->StartAttackAll();
    tw.Step(10);
  }

  void Frame(int n) {
    tw.Step();
    // Every 0.6 s the shells turn round, so they never leave their open stretch.
    if (n % 30 == 0)
      for (Shell* s : shells) s->shellData.Phys->SetVelocity(-s->shellData.Phys->velocity());
  }
};

}  // namespace

static void BM_StressRoomFrame(benchmark::State& state) {
  StressRoom room(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int n = 0;
  for (auto _ : state) room.Frame(++n);
  state.counters["shells"] = static_cast<double>(FindObjectsOfType<Shell>().size());
}
BENCHMARK(BM_StressRoomFrame)
    ->ArgNames({"enemies", "shells"})
    ->Args({40, 0})
    ->ArgsProduct({{10, 20, 40, 80}, {50, 200, 800}})
    ->Unit(benchmark::kMicrosecond);

// The same room without enemies or shells: what the frame costs before they come in.
static void BM_EmptyRoomFrame(benchmark::State& state) {
  TestWorld tw{{.frameTime = 0.02f}};
  StageFixture stage{{0, 1, 0}};
  tw.Step(12);
  for (auto _ : state) tw.Step();
}
BENCHMARK(BM_EmptyRoomFrame)->Unit(benchmark::kMicrosecond);
