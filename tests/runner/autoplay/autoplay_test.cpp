// The autoplayer plays the shipped game from a fresh data folder; the trace proves the
// levels were played in order, reported and saved, and that a seed repeats a run exactly.

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/runner/run_program.h"

using nlohmann::ordered_json;
using runtest::ReadText;
using runtest::ReadTrace;
using runtest::RunProgram;
using runtest::TempFolder;

namespace {

// The numbered levels of the shipped build list, and the number of difficulty settings.
int ShippedLevels() {
  const ordered_json build = ordered_json::parse(ReadText("content/build.json"));
  int n = 0;
  for (const auto& s : build["scenes"])
    if (std::regex_search(s.get<std::string>(), std::regex(R"(LVL\$[^$]*\$\d+\.scene$)"))) ++n;
  return n;
}
int ShippedConfigs() {
  return static_cast<int>(
      ordered_json::parse(ReadText("content/difficulty.json"))["DifficultyConfigs"].size());
}

std::vector<ordered_json> Events(const std::vector<ordered_json>& trace, const std::string& name) {
  std::vector<ordered_json> out;
  for (const auto& l : trace)
    if (l["event"] == name) out.push_back(l);
  return out;
}

}  // namespace

TEST(Autoplay, PlaysTheFirstLevelsThroughInOrderAndRepeatsFrameForFrame) {
  // Levels 1-3 (all of them while fewer are shipped), then the progress stands at the next.
  const int levels = std::min(3, ShippedLevels());
  ASSERT_GE(levels, 1);
  const int until = levels + 1;
  TempFolder tmp("dr-autoplay");
  auto run = [&](const std::string& name) {
    const auto data = tmp.path / (name + "-data");
    const auto trace = tmp.path / (name + ".jsonl");
    auto r = RunProgram({"--headless", "--autoplay", "--until-level", std::to_string(until),
                         "--seed", "1", "--data-dir", data.string(), "--trace", trace.string(),
                         "--max-frames", "400000"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return trace;
  };
  const auto first = run("a");
  const std::vector<ordered_json> trace = ReadTrace(first);
  ASSERT_FALSE(trace.empty());

  // Every stage of every level loaded and completed, in order.
  const auto loaded = Events(trace, "stage_loaded");
  const auto completed = Events(trace, "stage_complete");
  std::vector<std::pair<int, int>> expected;
  for (int l = 1; l <= levels; ++l)
    for (int s = 0; s < 8; ++s) expected.emplace_back(l, s);
  auto pairs = [](const std::vector<ordered_json>& ev) {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : ev) out.emplace_back(e["level"].get<int>(), e["stage"].get<int>());
    return out;
  };
  EXPECT_EQ(pairs(loaded), expected);
  EXPECT_EQ(pairs(completed), expected);
  for (const auto& c : completed) EXPECT_FALSE(c["skip"].get<bool>()) << c.dump();
  EXPECT_EQ(Events(trace, "level_complete").size(), static_cast<size_t>(levels));

  // A "level_finish" "win" for each stage, "1.1" ... "3.8", the difficulty one higher each.
  std::vector<ordered_json> wins;
  for (const auto& a : Events(trace, "analytics"))
    if (a["name"] == "level_finish") wins.push_back(a["params"]);
  ASSERT_EQ(wins.size(), expected.size());
  const int configs = ShippedConfigs();
  for (size_t i = 0; i < wins.size(); ++i) {
    const auto [l, s] = expected[i];
    EXPECT_EQ(wins[i]["result"], "win");
    EXPECT_EQ(wins[i]["level"], std::to_string(l) + "." + std::to_string(s + 1));
    EXPECT_EQ(wins[i]["config"], std::min<int>(static_cast<int>(i) + 1, configs)) << wins[i].dump();
    EXPECT_TRUE(wins[i]["location"].is_number_integer() && wins[i]["time"].is_number_integer())
        << wins[i].dump();
    EXPECT_EQ(loaded[i]["template"], "Location " + std::to_string(wins[i]["location"].get<int>()));
  }

  const ordered_json& summary = trace.back();
  ASSERT_EQ(summary["event"], "summary");
  EXPECT_EQ(summary["level"], until);
  EXPECT_EQ(summary["stage"], 0);
  EXPECT_EQ(summary["exit"], 0);
  EXPECT_GT(summary["seconds_simulated"].get<double>(), 0);
  for (const auto& l : trace) ASSERT_TRUE(l.contains("frame") && l.contains("event")) << l.dump();

  // How long the frames took, as the game measured them: every figure present, ordered,
  // and the slowest frame one of the run's.
  const char* timeKeys[] = {"frame_ms_p50", "frame_ms_p90", "frame_ms_p99", "frame_ms_max"};
  double previous = 0;
  for (const char* key : timeKeys) {
    ASSERT_TRUE(summary.contains(key) && summary[key].is_number())
        << key << " in " << summary.dump();
    const double ms = summary[key].get<double>();
    EXPECT_GE(ms, previous) << key;
    EXPECT_LT(ms, 10000.0) << key;
    previous = ms;
  }
  EXPECT_GT(summary["frame_ms_p50"].get<double>(), 0.0);
  ASSERT_TRUE(summary.contains("slowest_frame"));
  EXPECT_GE(summary["slowest_frame"].get<int64_t>(), 0);
  EXPECT_LT(summary["slowest_frame"].get<int64_t>(), summary["frames"].get<int64_t>());

  // The same seed, the same run (all but the times its frames took).
  EXPECT_EQ(runtest::ReadPlay(run("b")), runtest::ReadPlay(first));
}

TEST(Autoplay, ExitCodesSayWhatWentWrong) {
  TempFolder tmp("dr-exits");
  const std::string data = (tmp.path / "data").string();
  // A goal not reached within the frame limit: 3, and the summary says so.
  const auto trace = tmp.path / "short.jsonl";
  auto r = RunProgram({"--headless", "--autoplay", "--seed", "2", "--data-dir", data,
                       "--max-frames", "30", "--until-level", "9", "--trace", trace.string()});
  EXPECT_EQ(r.exitCode, 3) << r.output;
  const auto lines = ReadTrace(trace);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()["event"], "summary");
  EXPECT_EQ(lines.back()["frames"], 30);
  EXPECT_EQ(lines.back()["exit"], 3);
  EXPECT_EQ(lines.front()["event"], "scene_loaded");

  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--headless", "--frame-time", "-1"}, "--frame-time"},
      {{"--headless", "--scene", "NoSuchScene"}, "NoSuchScene"},
      {{"--headless", "--content-dir", "/nonexistent-content"}, "nonexistent-content"},
      {{"--headless", "--input", "/nonexistent/script.jsonl"}, "script.jsonl"},
      {{"--headless", "--simulate-ads", "maybe"}, "--simulate-ads"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--data-dir", data});
    auto bad = RunProgram(args);
    EXPECT_EQ(bad.exitCode, 2) << bad.output;
    EXPECT_NE(bad.output.find(c.says), std::string::npos) << bad.output;
  }
}

TEST(Autoplay, AnInputScriptLeapsTheNinja) {
  TempFolder tmp("dr-script");
  const auto script = tmp.path / "leap.jsonl";
  {
    std::ofstream out(script);
    // Play, ride through the first room (its boss keeps the ninja in the game's hands), then
    // in the second room: a flat leap left to the wall, and from the wall a long drag up
    // and to the right, whose preview line meets the soldier on the low ledge.
    out << "{\"frame\":100,\"tap\":\"Play\"}\n"
           "{\"frame\":960,\"pointer\":\"down\",\"x\":960,\"y\":540}\n"
           "{\"frame\":961,\"pointer\":\"move\",\"x\":740,\"y\":540}\n"
           "{\"frame\":962,\"pointer\":\"up\",\"x\":740,\"y\":540}\n"
           "{\"frame\":1000,\"pointer\":\"down\",\"x\":960,\"y\":540}\n"
           "{\"frame\":1001,\"pointer\":\"move\",\"x\":1150,\"y\":650}\n"
           "{\"frame\":1002,\"pointer\":\"up\",\"x\":1150,\"y\":650}\n";
  }
  const auto still = tmp.path / "still.jsonl";
  const auto leapt = tmp.path / "leapt.jsonl";
  const auto onlyPlay = tmp.path / "play.jsonl";
  {
    std::ofstream out(onlyPlay);
    out << "{\"frame\":100,\"tap\":\"Play\"}\n";
  }
  // The script is drawn for the stair room with its soldier on the low ledge: the game's
  // content with that room second in the first level.
  const auto content = tmp.path / "content";
  std::filesystem::copy("content", content, std::filesystem::copy_options::recursive);
  {
    const auto level =
        content /
        ordered_json::parse(ReadText(content / "build.json"))["scenes"][1].get<std::string>();
    ordered_json scene = ordered_json::parse(ReadText(level));
    scene["stages"][1] = "Location 2";
    std::ofstream(level) << scene.dump(2);
  }
  auto a = RunProgram({"--headless", "--seed", "3", "--data-dir", (tmp.path / "d1").string(),
                       "--max-frames", "1100", "--content-dir", content.string(), "--input",
                       onlyPlay.string(), "--trace", still.string()});
  auto b = RunProgram({"--headless", "--seed", "3", "--data-dir", (tmp.path / "d2").string(),
                       "--max-frames", "1100", "--content-dir", content.string(), "--input",
                       script.string(), "--trace", leapt.string()});
  ASSERT_EQ(a.exitCode, 0) << a.output;
  ASSERT_EQ(b.exitCode, 0) << b.output;
  // Left alone in the second room the ninja cuts nobody; the scripted leap goes through
  // the ledge's chest and its soldier first (the flight may carry on into the next one).
  const auto stillTrace = ReadTrace(still);
  ASSERT_EQ(Events(stillTrace, "stage_loaded").size(), 2u);
  EXPECT_TRUE(Events(stillTrace, "enemy_dead").empty());
  const auto dead = Events(ReadTrace(leapt), "enemy_dead");
  ASSERT_FALSE(dead.empty());
  EXPECT_EQ(dead.front()["name"], "SoldierPistol(Clone)");
  EXPECT_GT(dead.front()["frame"].get<int>(), 1002);
  bool ledgeChest = false;
  for (const auto& c : Events(ReadTrace(leapt), "chest_opened"))
    ledgeChest = ledgeChest || c["name"] == "WoodChest";
  EXPECT_TRUE(ledgeChest);
}

TEST(Autoplay, TheRepeatLevelsFirstRoomEndsByItselfWhicheverRoomItDraws) {
  // The first stage of a level is the boss's arrival: the game walks the ninja onto the
  // end elevator and lifts it away. The repeat level draws that room from its lists.
  TempFolder tmp("dr-repeat-first");
  const auto play = tmp.path / "play.jsonl";
  {
    std::ofstream out(play);
    out << "{\"frame\":100,\"tap\":\"Play\"}\n";
  }
  for (int seed : {100, 101, 102, 103}) {
    const auto trace = tmp.path / ("t" + std::to_string(seed) + ".jsonl");
    auto r = RunProgram({"--headless", "--scene", "REP_Endless", "--seed", std::to_string(seed),
                         "--data-dir", (tmp.path / std::to_string(seed)).string(), "--input",
                         play.string(), "--max-frames", "1500", "--trace", trace.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto lines = ReadTrace(trace);
    const auto loaded = Events(lines, "stage_loaded");
    ASSERT_FALSE(loaded.empty()) << "seed " << seed;
    const std::string room = loaded.front()["template"];
    const auto done = Events(lines, "stage_complete");
    ASSERT_FALSE(done.empty()) << room << " (seed " << seed << ") never ended";
    EXPECT_EQ(done.front()["stage"], 0);
  }
}
