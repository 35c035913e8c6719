// The physics step as a room of the game loads it: the player's capsule resting on the
// floor, 30 static boxes of level geometry and 50 shells in flight, each shell making one
// ray test per step along its path (as the shells do). Target: one step with its rays well
// under 0.1 ms.

#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;

struct Room {
  TestWorld tw{{.frameTime = kStep}};
  std::vector<Rigidbody*> shells;
  Rigidbody* player = nullptr;
  LayerMask shellMask = Layers::GetMask({"Player", "Map", "Border"});

  explicit Room(int shellCount) {
    Log::SetQuiet(true);
    auto box = [](const char* name, Vec3 pos, Vec3 size, int layer) {
      SceneObject* o = CreateObject(name);
      o->SetLayer(layer);
      o->transform().SetPosition(pos);
      o->AddComponent<BoxCollider>()->SetSize(size);
    };
    box("Floor", {0, -0.5f, 0}, {40, 1, 4}, kLayerMap);
    box("Ceiling", {0, 12.5f, 0}, {40, 1, 4}, kLayerMap);
    box("Left", {-20.5f, 6, 0}, {1, 12, 4}, kLayerBorder);
    box("Right", {20.5f, 6, 0}, {1, 12, 4}, kLayerBorder);
    for (int i = 0; i < 26; ++i)  // ledges and crates
      box("Ledge", {-18.0f + 1.4f * i, 2.0f + (i % 5) * 2.0f, 0}, {1.2f, 0.4f, 2}, kLayerMap);

    SceneObject* p = CreateObject("Player");
    p->SetLayer(kLayerPlayer);
    p->transform().SetPosition({0, 1, 0});
    p->AddComponent<CapsuleCollider>();
    player = p->AddComponent<Rigidbody>();
    player->SetConstraints(kFreezePositionZ | kFreezeRotation);

    for (int i = 0; i < shellCount; ++i) {
      SceneObject* s = CreateObject("Shell");
      s->transform().SetPosition({-15.0f + 0.6f * i, 1.0f + (i % 10), 0});
      auto* c = s->AddComponent<SphereCollider>();
      c->SetRadius(0.1f);
      c->SetIsTrigger(true);
      auto* rb = s->AddComponent<Rigidbody>();
      rb->SetUseGravity(false);
      rb->SetConstraints(kFreezePositionZ | kFreezeRotation);
      rb->SetVelocity({i % 2 ? 12.0f : -12.0f, (i % 3 - 1) * 2.0f, 0});
      shells.push_back(rb);
    }
    for (int i = 0; i < 20; ++i) Step();  // settle
  }

  // One physics step of the game: the shells' hit tests, then the world step.
  void Step() {
    for (Rigidbody* s : shells) {
      Vec3 v = s->velocity();
      RaycastHit hit;
      if (Physics::Raycast(s->position(), v, hit, glm::length(v) * kStep * 2, shellMask))
        s->SetVelocity(-v);
      Vec3 p = s->position();
      if (p.y < 0.5f || p.y > 11.5f) s->SetVelocity({v.x, -v.y, 0});
    }
    Physics::Simulate(kStep);
  }
};

void BM_RoomStepWithShellRays(benchmark::State& state) {
  Room room(static_cast<int>(state.range(0)));
  for (auto _ : state) room.Step();
  state.counters["bodies"] = PhysicsWorld::Current()->bodyCount();
}
BENCHMARK(BM_RoomStepWithShellRays)
    ->Arg(50)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_RoomStepOnly(benchmark::State& state) {
  Room room(50);
  for (auto _ : state) Physics::Simulate(kStep);
}
BENCHMARK(BM_RoomStepOnly)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ShellRay(benchmark::State& state) {
  Room room(50);
  Rigidbody* s = room.shells.front();
  for (auto _ : state)
    benchmark::DoNotOptimize(Physics::Raycast(s->position(), {1, 0, 0}, 0.5f, room.shellMask));
}
BENCHMARK(BM_ShellRay);

}  // namespace
