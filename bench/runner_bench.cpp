// Headless simulation speed: the autoplayer plays the first level from a fresh data folder,
// fixed 1/60 s frames, everything but building the scenes timed. The counter "simulated_s_per_s" is simulated seconds per real second
// (the target is at least 100 in the release build).

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "src/runner/game_session.h"

namespace {

void BM_AutoplayFirstLevel(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / "dr-runner-bench";
  double simulated = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(data);
    Runner::RunOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 1;
    o.dataDir = data.string();
    auto session = std::make_unique<Runner::GameSession>(o);
    // The start scene hands over to the level, which builds its scene and sounds: set-up.
    while (session->frame() < 2) session->Frame();
    const int64_t start = session->frame();
    state.ResumeTiming();
    // Until the first level is complete (or a generous limit, should the player get stuck).
    while (session->observer().levelsCompleted() == 0 && session->frame() < 200000) session->Frame();
    state.PauseTiming();
    frames += session->frame() - start;
    simulated += static_cast<double>(session->frame() - start) * o.frameTime;
    if (session->observer().levelsCompleted() == 0) state.SkipWithError("the autoplayer did not finish the level");
    session.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(data);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["simulated_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayFirstLevel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
