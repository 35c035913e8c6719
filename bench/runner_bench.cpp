// Headless simulation speed: the autoplayer plays one whole level from a fresh data folder
// (the first level, and the tenth, the building's most crowded), fixed 1/60 s frames,
// everything but building the scenes timed. The counter "simulated_s_per_s" is simulated seconds
// per real second (the target is at least 100 in the release build).

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/platform/runtime.h"

#include "src/game/game_file.h"
#include "src/runner/game_session.h"

namespace {

void AutoplayLevel(benchmark::State& state, int level) {
  const auto data =
      std::filesystem::temp_directory_path() / ("dr-runner-bench-" + std::to_string(level));
  double simulated = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(data);
    // A later level starts from progress saved at its first stage.
    if (level > 1) {
      std::filesystem::create_directories(data);
      FileSystem::SaveFileTo(
          data / (std::string(FileSystem::NameFile) + "." + FileSystem::TypeFile), {level, 0});
    }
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
    // Until the level is complete (or a generous limit, should the player get stuck).
    while (session->observer().levelsCompleted() == 0 && session->frame() < 200000)
      session->Frame();
    state.PauseTiming();
    frames += session->frame() - start;
    simulated += static_cast<double>(session->frame() - start) * o.frameTime;
    if (session->observer().levelsCompleted() == 0)
      state.SkipWithError("the autoplayer did not finish the level");
    session.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(data);
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["simulated_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
void BM_AutoplayFirstLevel(benchmark::State& state) { AutoplayLevel(state, 1); }
void BM_AutoplayTopFloor(benchmark::State& state) { AutoplayLevel(state, 10); }
BENCHMARK(BM_AutoplayFirstLevel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_AutoplayTopFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The frames in which a stage of the first level is completed (the progress saved, the
// result reported, the difficulty raised), timed by the game's own frame clock, with the
// data folder on the machine's disk, where a save's syncs cost what they cost a player.
// Side by side: the saves written inside the frame (0), and on the save worker (1).
void BM_StageCompleteFrame(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / "dr-stage-complete-bench";
  std::vector<double> ms;
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    Runner::RunOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 1;
    o.dataDir = data.string();
    o.savesOnWorker = state.range(0) != 0;
    auto session = std::make_unique<Runner::GameSession>(o);
    int completed = 0;
    while (session->observer().levelsCompleted() == 0 && session->frame() < 200000) {
      session->Frame();
      if (session->observer().stagesCompleted() == completed) continue;
      completed = session->observer().stagesCompleted();
      ms.push_back(session->runtime().frameStats().lastMs());
    }
    if (completed == 0) state.SkipWithError("the autoplayer did not finish a stage");
    session.reset();
  }
  std::filesystem::remove_all(data);
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["frames"] = static_cast<double>(ms.size());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_StageCompleteFrame)
    ->ArgName("on_worker")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->UseRealTime();

}  // namespace
