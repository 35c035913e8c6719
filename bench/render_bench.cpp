// Frame time of a stage-sized scene drawn offscreen at 1280x720: 60 boxes, 10 characters
// (limbs with outlines), 200 live particles, 3 lines, sky and fog. Each iteration is one
// whole frame of the runtime, waited for on the device. Reports the median frame.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_module.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

void BuildStage() {
  RenderSettings::SetSkybox(Material::CreateSky(
      "sky", Color::FromHex(0x203060), Color::FromHex(0xE0A070), Color::FromHex(0x302030)));
  RenderSettings::SetFog(true);
  RenderSettings::SetFogDistances(5, 60);
  auto* cam = CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 4, -16});
  cam->AddComponent<Camera>();

  auto mats = std::vector{Material::Create("Walls", Color::FromHex(0x6B5B73)),
                          Material::Create("Floor", Color::FromHex(0x8A6E5A)),
                          Material::Create("Chest", Color::FromHex(0xC08A3E))};
  auto box = Mesh::Box();
  for (int i = 0; i < 60; ++i) {
    auto* o = CreateObject("box");
    o->transform().SetPosition(
        {-12.0f + static_cast<float>(i % 12) * 2.2f, static_cast<float>(i / 12) * 1.8f, 1.0f});
    o->transform().SetLocalScale({1.5f, 1.2f, 1.5f});
    o->AddComponent<MeshRenderer>(box, mats[static_cast<size_t>(i) % mats.size()]);
  }
  auto body = Material::Create("Ninja", Color::FromHex(0x24232B));
  body->SetFloat("_Outline", 0.03f);
  // Tessellated for characters about a tenth of the screen tall.
  auto limb = Mesh::Capsule(0.1f, 0.6f, 8), torso = Mesh::Capsule(0.22f, 0.8f, 12),
       head = Mesh::Sphere(0.2f, 12);
  for (int c = 0; c < 10; ++c) {
    auto* root = CreateObject("character");
    root->transform().SetPosition({-9.0f + static_cast<float>(c) * 2.0f, 1.0f, -1.0f});
    auto part = [&](std::shared_ptr<Mesh> m, Vec3 p) {
      auto* o = CreateObject("part", root);
      o->transform().SetLocalPosition(p);
      o->AddComponent<MeshRenderer>(m, body);
    };
    part(torso, {0, 0.6f, 0});
    part(head, {0, 1.25f, 0});
    for (float side : {-1.0f, 1.0f}) {
      part(limb, {side * 0.3f, 0.7f, 0});
      part(limb, {side * 0.35f, 0.2f, 0});
      part(limb, {side * 0.12f, -0.2f, 0});
      part(limb, {side * 0.14f, -0.7f, 0});
    }
    part(Mesh::Box({0.05f, 0.9f, 0.05f}), {0.5f, 0.6f, 0});
  }
  for (int e = 0; e < 4; ++e) {
    auto* ps = CreateObject("dust")->AddComponent<ParticleSystem>();
    ps->transform().SetPosition({-6.0f + static_cast<float>(e) * 4.0f, 0.2f, -1});
    ps->main.loop = true;
    ps->main.startLifetime = 1.0f;
    ps->main.startSpeed = {0.5f, 2.0f};
    ps->main.maxParticles = 50;
    ps->emission.rateOverTime = 50;
    ps->colorOverLifetime.enabled = true;
  }
  for (int l = 0; l < 3; ++l) {
    auto* line = CreateObject("laser")->AddComponent<LineRenderer>();
    line->SetPositions(
        {{-10, 2.0f + static_cast<float>(l), -1}, {10, 3.0f + static_cast<float>(l), -1}});
    line->SetWidth(0.05f);
    line->SetColor({1, 0.2f, 0.3f, 1});
  }
}

// CPU seconds of the whole process, every rasteriser thread included.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void BM_StageFrame(benchmark::State& state) {
  Log::SetQuiet(true);
  TestWorld tw({.physics = false, .render = true, .renderWidth = 1280, .renderHeight = 720});
  auto* rm = tw.runtime().GetModule<RenderModule>();
  BuildStage();
  tw.Step(90);  // particle systems reach their steady 200
  rm->WaitForGpu();
  std::vector<double> ms;
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    tw.Step(1);
    rm->WaitForGpu();
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  // On a shared machine the wall time depends on the load; the CPU spent per frame by all
  // threads does not.
  state.counters["cpu_ms_all_threads"] =
      ms.empty() ? 0 : (ProcessCpuSeconds() - cpu0) * 1000 / static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["draws"] = rm->stats().drawCalls;
  state.counters["triangles"] = rm->stats().triangles;
  int particles = 0;
  for (auto* ps : FindObjectsOfType<ParticleSystem>()) particles += ps->particleCount();
  state.counters["particles"] = particles;
  // DR_RENDER_BENCH_PNG=FILE keeps a picture of the measured frame, to compare the look
  // before and after a change to the renderer.
  if (const char* png = std::getenv("DR_RENDER_BENCH_PNG"); png && *png) rm->Screenshot(png);
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
