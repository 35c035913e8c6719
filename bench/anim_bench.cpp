// One frame of character animation for a full room: 20 figures evaluate their state
// machines, sample and blend their clips, run their IK, pose their bones, and compute the
// bone matrices the renderer draws them with.

#include <vector>

#include <benchmark/benchmark.h>

#include "engine/anim/animation_module.h"
#include "engine/anim/character.h"
#include "engine/anim/character_controllers.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#if DR_HAS_ENGINE_RENDER
#include "engine/anim/rig_renderer.h"
#endif

using namespace engine;

static void BM_AnimateAndSkin20Characters(benchmark::State& state) {
  Log::SetQuiet(true);
  TestWorld tw;
  auto hero = Controllers::Hero();
  auto ninja = Controllers::EnemyNinja();
  auto soldier = Controllers::Soldier();
  auto flyer = Controllers::FlyingSoldier();
  SceneObject* player = CreateObject("Player");
  std::vector<Character> figures;
  for (int i = 0; i < 20; ++i) {
    SceneObject* root = CreateObject("figure", nullptr);
    root->transform().SetPosition({static_cast<float>(i) * 1.5f, 0, 0});
    root->transform().SetEulerAngles({0, i % 2 ? 90.0f : -90.0f, 0});
    CharacterDef def{.look = i == 0       ? Looks::HeroNinja()
                             : i % 4 == 1 ? Looks::EnemyNinja()
                             : i % 4 == 2 ? Looks::FlyingSoldier()
                                          : Looks::Soldier(),
                     .controller = i == 0       ? hero
                                   : i % 4 == 1 ? ninja
                                   : i % 4 == 2 ? flyer
                                                : soldier,
                     .headLook = i != 0};
    figures.push_back(BuildCharacter(*root, def));
    if (figures.back().headIK) figures.back().headIK->SetTarget(&player->transform());
  }
  tw.Step(2);
  int frame = 0;
  for (auto _ : state) {
    // Some figures change what they do every few frames, as in play.
    if (++frame % 20 == 0) {
      figures[0].animator->SetTrigger(frame % 40 ? "Run" : "Stay");
      figures[1].animator->SetTrigger("JumpT");
      figures[3].animator->SetTrigger(frame % 40 ? "Run" : "Idle");
    }
    AnimationModule::Run();
#if DR_HAS_ENGINE_RENDER
    for (auto& f : figures) benchmark::DoNotOptimize(f.renderer->UpdateSkin());
#endif
  }
  state.counters["characters"] = static_cast<double>(figures.size());
}
BENCHMARK(BM_AnimateAndSkin20Characters)->Unit(benchmark::kMicrosecond);
