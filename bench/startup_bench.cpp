// Start-up as a player sees it: the desktop program is launched (offscreen, no display
// needed) and timed from the launch to its first frame with content (the loading screen;
// target at most 400 ms) and to the moment its Play control can be pressed (at most 1 s).
// The program reports both instants in its trace on the machine's monotonic clock. The
// data folder is a returning player's (consent given), so the start screen is what shows.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/platform/settings_store.h"

extern char** environ;

namespace {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Launch {
  double firstContentMs = -1, playMs = -1;
};

// Runs the program until its trace tells of Play (or ten seconds), then stops it.
Launch LaunchOnce(const std::filesystem::path& data, const std::filesystem::path& trace) {
  std::filesystem::remove(trace);
  std::vector<std::string> args = {DR_DUSKROVER_PATH, "--max-frames", "100000",      "--data-dir",
                                   data.string(),     "--trace",      trace.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const int64_t launched = NowNs();
  pid_t pid = 0;
  Launch out;
  const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return out;
  while (out.playMs < 0 && NowNs() - launched < int64_t{10'000'000'000}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_discarded() || j.value("event", "") != "startup") continue;
      if (int64_t t = j.value("first_content_ns", int64_t{-1}); t > 0)
        out.firstContentMs = static_cast<double>(t - launched) / 1e6;
      out.playMs = static_cast<double>(j.value("play_ns", launched) - launched) / 1e6;
    }
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

void BM_LaunchToFirstFrameAndPlay(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const auto data = std::filesystem::temp_directory_path() / "dr-startup-bench";
  const auto trace = data / "trace.jsonl";
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  engine::Prefs::Open(data / "settings.sqlite");
  engine::Prefs::SetInt("gdpr_accepted", 1);
  engine::Prefs::Save();
  engine::Prefs::Close();
  std::vector<double> first, play;
  for (auto _ : state) {
    Launch l = LaunchOnce(data, trace);
    if (l.firstContentMs < 0 || l.playMs < 0) {
      state.SkipWithError("the program did not report Play within ten seconds");
      break;
    }
    first.push_back(l.firstContentMs);
    play.push_back(l.playMs);
    state.SetIterationTime(l.playMs / 1000.0);
  }
  std::filesystem::remove_all(data);
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["first_content_ms"] = median(first);
  state.counters["play_ms"] = median(play);
}
BENCHMARK(BM_LaunchToFirstFrameAndPlay)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
