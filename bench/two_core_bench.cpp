// A real stage on a phone's fair share of a machine: the autoplayer plays the first stage
// of level 1, drawn offscreen at 1280x720 by the software rasteriser with two threads
// (LP_NUM_THREADS=2), the whole program pinned to two CPUs (as taskset would). Once with
// dynamic resolution (the 3D view between 0.5 and 1 of the window, chosen from the frame
// times; a software rasteriser keeps 1), once at the floor of 0.5 (what drawing smaller
// costs or buys here) and once at scale 1, side by side in one run. Each frame is timed whole,
// waited for on the device; the counters are its p50, p90 and p99 in ms, the share of frames
// over 16.7 ms, and the mean scale drawn at. Targets with dynamic resolution: p99 under
// 16.7 ms, p50 under 8 ms.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sched.h>

#include "engine/core/log.h"
#include "engine/platform/runtime.h"
#include "engine/render/render_module.h"

#include "src/runner/game_session.h"

namespace {

// Before any thread or GL context exists, so every rasteriser thread inherits both.
const bool kPinned = [] {
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  cpu_set_t two;
  CPU_ZERO(&two);
  int taken = 0;
  for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && taken < 2; --cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  return taken == 2 && sched_setaffinity(0, sizeof two, &two) == 0;
}();

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  auto k = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(k, v.size() - 1)];
}

// range(0): 0 = dynamic resolution, otherwise the fixed scale in hundredths.
void BM_StageOnTwoCores(benchmark::State& state) {
  if (!kPinned) {
    state.SkipWithError("cannot pin the process to two CPUs");
    return;
  }
  engine::Log::SetQuiet(true);
  const auto data = std::filesystem::temp_directory_path() / "dr-two-core-bench";
  std::vector<double> frames;
  double scaleSum = 0, cpuMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(data);
    // The runner checks before its first frame that the screenshot could be written.
    std::filesystem::create_directories(data);
    Runner::RunOptions o;
    o.autoplay = true;
    o.seed = 1;
    o.dataDir = data.string();
    o.screenshot = (data / "unused.png").string();  // an offscreen renderer; never written
    o.frames = 100000000;
    auto session = std::make_unique<Runner::GameSession>(o);
    auto* renderer = session->runtime().GetModule<engine::RenderModule>();
    renderer->SetDrawFrames(true);  // a screenshot run draws only its pictured frame
    if (state.range(0) == 0)
      renderer->SetRenderScale(std::nullopt);
    else
      renderer->SetRenderScale(static_cast<float>(state.range(0)) / 100.0f);
    // The start screen and the stage's first frames (shaders compiled, the view settled).
    while (session->frame() < 240) session->Frame();
    renderer->WaitForGpu();
    state.ResumeTiming();
    const double cpu0 = ProcessCpuMs();
    for (int i = 0; i < 1200; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      session->Frame();
      renderer->WaitForGpu();
      frames.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      scaleSum += renderer->renderScale();
    }
    cpuMs += ProcessCpuMs() - cpu0;
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(data);
  const double over = static_cast<double>(
      std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 1000.0 / 60; }));
  state.counters["p50_ms"] = Percentile(frames, 0.50);
  state.counters["p90_ms"] = Percentile(frames, 0.90);
  state.counters["p99_ms"] = Percentile(frames, 0.99);
  state.counters["over_16ms_pct"] =
      100.0 * over / static_cast<double>(std::max<size_t>(frames.size(), 1));
  // The work of every thread (the rasteriser's too), which a busy machine stretches less
  // than the wall clock: the figure to compare changes by.
  state.counters["cpu_ms_per_frame"] =
      cpuMs / static_cast<double>(std::max<size_t>(frames.size(), 1));
  state.counters["mean_scale"] = scaleSum / static_cast<double>(std::max<size_t>(frames.size(), 1));
}
BENCHMARK(BM_StageOnTwoCores)
    ->ArgName("scale%")
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
