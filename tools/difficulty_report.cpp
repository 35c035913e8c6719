// How hard the shipped levels are, stage by stage, as a table: how soon the enemies hit a
// ninja that stands still (at the first and at the last difficulty configuration; counted
// from the stage's load, or from the end of the boss's dialogue), and
// what the autoplayer's run through the levels costs (hearts lost, shots the enemies fired).
// Every figure comes from the game itself, run headless by `duskrover`.
//   difficulty_report [--levels N] [--seed S] [--check] [--keep DIR] [CONTENT_DIR]
// --keep leaves every run's data folder and trace in DIR (idle-L.S-cC, autoplay).
// A level's first stage, which plays itself, is marked so. --check exits 1 when a target
// is missed: on every other stage with enemies an idle ninja is hit
// within 15 s at the first configuration and within 8 s at the last, the autoplayer wins
// every stage, and it loses hearts on some stage of every level after the first.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/content.h"
#include "engine/platform/settings_store.h"

#include "src/game/game_file.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr double kFrameTime = 1.0 / 60.0;
// An idle ninja not hit this long after its stage loaded counts as never hit.
constexpr double kIdleLimit = 60;
constexpr double kTargetFirst = 15, kTargetLast = 8;

struct StageRow {
  int level = 0, stage = 0;  // level from 1, stage from 0
  std::string room;
  int enemies = 0;
  std::optional<double> idleFirst, idleLast;  // seconds; none: never hit
  bool playsItself = false;
  int heartsLost = 0, shots = 0, deaths = 0;
  bool won = false;
};

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + ": cannot read");
  return json::parse(in);
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// The numbered levels of the build list, their rooms and how many enemies each places.
std::vector<StageRow> ShippedStages(const fs::path& content, int levels) {
  std::map<std::string, int> enemiesIn;
  for (const auto& f : fs::directory_iterator(content / "stages")) {
    if (f.path().extension() != ".json") continue;
    const json j = ReadJson(f.path());
    enemiesIn[j.at("name").get<std::string>()] =
        j.contains("enemies") ? static_cast<int>(j["enemies"].size()) : 0;
  }
  std::map<int, std::vector<std::string>> byLevel;
  const json build = ReadJson(content / "build.json");
  for (const auto& s : build.at("scenes")) {
    const std::string path = s.get<std::string>();
    const size_t end = path.rfind('$');
    if (path.find("LVL$") == std::string::npos || end == std::string::npos) continue;
    const int level = std::atoi(path.c_str() + end + 1);
    const json scene = ReadJson(content / path);
    for (const auto& room : scene.at("stages")) byLevel[level].push_back(room.get<std::string>());
  }
  std::vector<StageRow> rows;
  for (const auto& [level, rooms] : byLevel) {
    if (level > levels) break;
    for (size_t i = 0; i < rooms.size(); ++i)
      rows.push_back({.level = level,
                      .stage = static_cast<int>(i),
                      .room = rooms[i],
                      .enemies = enemiesIn[rooms[i]]});
  }
  return rows;
}

// Runs the game; its trace's lines, parsed.
std::vector<json> RunGame(const fs::path& game, const fs::path& dir,
                          const std::vector<std::string>& args) {
  const fs::path trace = dir / "trace.jsonl";
  std::string cmd =
      Quote(game) + " --headless --data-dir " + Quote(dir / "data") + " --trace " + Quote(trace);
  for (const std::string& a : args) cmd += " " + a;
  cmd += " > " + Quote(dir / "out.txt") + " 2>&1";
  const int status = std::system(cmd.c_str());
  (void)status;  // a missed goal is read from the trace
  std::vector<json> lines;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(json::parse(line, nullptr, false));
  if (lines.empty())
    throw std::runtime_error("the game wrote no trace; see " + (dir / "out.txt").string());
  return lines;
}

struct IdleResult {
  std::optional<double> seconds;  // none: never hit
  bool playsItself = false;       // the stage ended with no input (a level's first stage)
};

// Seconds from the stage's load to the first hit of a ninja that never touches the screen.
IdleResult IdleHit(const fs::path& game, const fs::path& dir, const StageRow& row, int config,
                   const std::string& contentArg) {
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  FileSystem::SaveFileTo(dir / "data" / "duskRover.dr",
                         {.CurrentLevel = row.level, .CurrentStage = row.stage});
  {
    engine::SettingsStore store(dir / "data" / "settings.sqlite");
    store.SetInt("diffconf", config);
    store.Save();
  }
  // Only the start screen's Play is tapped (again until the level is up); the ninja is left alone.
  {
    std::ofstream script(dir / "input.jsonl");
    for (int f = 10; f <= 600; f += 10) script << "{\"frame\":" << f << ",\"tap\":\"Play\"}\n";
  }
  const int frames = 700 + static_cast<int>(kIdleLimit / kFrameTime);
  const std::vector<json> trace = RunGame(game, dir,
                                          {"--seed", "1", "--input", Quote(dir / "input.jsonl"),
                                           "--max-frames", std::to_string(frames), contentArg});
  std::optional<int64_t> loaded;
  for (const json& l : trace) {
    const std::string ev = l.value("event", "");
    const int64_t frame = l.value("frame", int64_t{0});
    if (ev == "stage_loaded" && l.value("level", 0) == row.level &&
        l.value("stage", -1) == row.stage)
      loaded = frame;
    if (!loaded) continue;
    // The boss's dialogue holds the ninja: its idle time starts when the dialogue ends.
    if (ev == "panel" && l.value("name", "") == "DialoguePanel" && !l.value("shown", true))
      loaded = frame;
    if (ev == "player_hit") {
      const double s = static_cast<double>(frame - *loaded) * kFrameTime;
      if (s <= kIdleLimit) return IdleResult{.seconds = s};
      return IdleResult{};
    }
    if (ev == "stage_complete") return IdleResult{.playsItself = true};
  }
  return IdleResult{};
}

// The autoplayer's run from a fresh data folder through `levels` levels.
void Autoplay(const fs::path& game, const fs::path& dir, int levels, int seed,
              const std::string& contentArg, std::vector<StageRow>& rows) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::vector<json> trace =
      RunGame(game, dir,
              {"--autoplay", "--seed", std::to_string(seed), "--until-level",
               std::to_string(levels + 1), "--max-frames", "600000", contentArg});
  StageRow* at = nullptr;
  auto find = [&](int level, int stage) -> StageRow* {
    for (StageRow& r : rows)
      if (r.level == level && r.stage == stage) return &r;
    return nullptr;
  };
  for (const json& l : trace) {
    const std::string ev = l.value("event", "");
    if (ev == "stage_loaded") at = find(l.value("level", 0), l.value("stage", -1));
    if (!at) continue;
    if (ev == "player_hit") ++at->heartsLost;
    if (ev == "enemy_shot") ++at->shots;
    if (ev == "player_dead") ++at->deaths;
    if (ev == "stage_complete" && !l.value("skip", false)) at->won = true;
  }
}

std::string Seconds(const std::optional<double>& s) {
  if (!s) return "never";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", *s);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  int levels = 3, seed = 1;
  bool check = false;
  fs::path content = engine::Content::Dir();
  std::string contentArg;
  fs::path keep;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--levels" || a == "--seed") && i + 1 < argc) {
      (a == "--levels" ? levels : seed) = std::atoi(argv[++i]);
    } else if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else if (a == "--check") {
      check = true;
    } else if (a == "--help" || a == "-h" || a[0] == '-') {
      std::fputs(
          "usage: difficulty_report [--levels N] [--seed S] [--check] [--keep DIR] [CONTENT_DIR]\n",
          a[0] == '-' && a != "--help" && a != "-h" ? stderr : stdout);
      return a == "--help" || a == "-h" ? 0 : 2;
    } else {
      content = a;
      contentArg = "--content-dir " + Quote(content);
    }
  }
  const fs::path game = DR_GAME_BINARY;
  try {
    const int configs =
        static_cast<int>(ReadJson(content / "difficulty.json").at("DifficultyConfigs").size());
    std::vector<StageRow> rows = ShippedStages(content, levels);
    const fs::path tmp =
        keep.empty() ? fs::temp_directory_path() / ("dr-difficulty-" + std::to_string(::getpid()))
                     : keep;
    // The idle runs are independent: a few at a time, beside the autoplayer's run.
    std::vector<std::pair<size_t, int>> jobs;
    for (size_t i = 0; i < rows.size(); ++i)
      for (int c : {0, configs - 1}) jobs.emplace_back(i, c);
    std::mutex mu;
    size_t next = 0;
    std::string error;
    auto worker = [&] {
      for (;;) {
        size_t j;
        {
          std::lock_guard lock(mu);
          if (next >= jobs.size() || !error.empty()) return;
          j = next++;
        }
        const auto [i, c] = jobs[j];
        try {
          const std::string name = "idle-" + std::to_string(rows[i].level) + "." +
                                   std::to_string(rows[i].stage + 1) + "-c" + std::to_string(c + 1);
          const auto s = IdleHit(game, tmp / name, rows[i], c, contentArg);
          std::lock_guard lock(mu);
          (c == 0 ? rows[i].idleFirst : rows[i].idleLast) = s.seconds;
          rows[i].playsItself = rows[i].playsItself || s.playsItself;
        } catch (const std::exception& e) {
          std::lock_guard lock(mu);
          error = e.what();
        }
      }
    };
    std::vector<std::thread> pool;
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 4);
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
    Autoplay(game, tmp / "autoplay", levels, seed, contentArg, rows);
    for (std::thread& t : pool) t.join();
    if (keep.empty()) fs::remove_all(tmp);
    if (!error.empty()) throw std::runtime_error(error);

    std::printf(
        "| stage | room | enemies | idle ninja hit after, config 1 | config %d | autoplayer: "
        "hearts lost | shots fired |\n",
        configs);
    std::printf("|---|---|---|---|---|---|---|\n");
    std::vector<std::string> missed;
    std::set<int> heartsIn;  // levels where the autoplayer loses a heart
    for (const StageRow& r : rows) {
      const char* self = "plays itself";
      std::printf("| %d.%d | %s | %d | %s | %s | %d%s | %d |\n", r.level, r.stage + 1,
                  r.room.c_str(), r.enemies, r.playsItself ? self : Seconds(r.idleFirst).c_str(),
                  r.playsItself ? self : Seconds(r.idleLast).c_str(), r.heartsLost,
                  r.deaths ? " (died)"
                  : r.won  ? ""
                           : " (not won)",
                  r.shots);
      const std::string name = std::to_string(r.level) + "." + std::to_string(r.stage + 1);
      const bool fights = r.enemies > 0 && !r.playsItself;
      if (fights && (!r.idleFirst || *r.idleFirst > kTargetFirst))
        missed.push_back(name + ": an idle ninja is not hit within 15 s at config 1");
      if (fights && (!r.idleLast || *r.idleLast > kTargetLast))
        missed.push_back(name + ": an idle ninja is not hit within 8 s at config " +
                         std::to_string(configs));
      if (!r.won || r.deaths)
        missed.push_back(name + ": the autoplayer did not win it at the first try");
      if (r.heartsLost > 0) heartsIn.insert(r.level);
    }
    for (int l = 2; l <= levels; ++l)
      if (!heartsIn.count(l))
        missed.push_back("the autoplayer loses no heart in level " + std::to_string(l));
    for (const std::string& m : missed) std::printf("missed: %s\n", m.c_str());
    if (missed.empty()) std::printf("every target met\n");
    return check && !missed.empty() ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "difficulty_report: %s\n", e.what());
    return 2;
  }
}
