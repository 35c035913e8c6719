// The autoplayer climbs the whole building: every stage of the ten numbered levels from a
// fresh data folder, won in order without a loss or a skip, each level's boss cut down on
// its last stage, and the same seed plays the same run frame for frame.

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/runner/run_program.h"

using nlohmann::ordered_json;
using runtest::ReadPlay;
using runtest::ReadText;
using runtest::ReadTrace;
using runtest::RunProgram;
using runtest::TempFolder;

namespace {

constexpr int kLevels = 10;

// Each numbered level's boss, by level number, as the shipped build list names the scenes.
std::map<int, std::string> ShippedBosses() {
  std::map<int, std::string> bosses;
  const ordered_json build = ordered_json::parse(ReadText("content/build.json"));
  const std::regex level(R"(LVL\$[^$]*\$(\d+)\.scene$)");
  for (const auto& s : build["scenes"]) {
    const std::string path = s.get<std::string>();
    std::smatch m;
    if (!std::regex_search(path, m, level)) continue;
    bosses[std::stoi(m[1])] =
        ordered_json::parse(ReadText("content/" + path))["boss"].get<std::string>();
  }
  return bosses;
}

class Campaign : public testing::TestWithParam<int> {};

TEST_P(Campaign, WinsEveryStageOfTheTenLevelsAndRepeatsFrameForFrame) {
  const std::map<int, std::string> bosses = ShippedBosses();
  ASSERT_GE(bosses.size(), static_cast<size_t>(kLevels));
  const std::string seed = std::to_string(GetParam());
  TempFolder tmp("dr-campaign-" + seed);
  auto run = [&](const std::string& name) {
    const auto trace = tmp.path / (name + ".jsonl");
    auto r = RunProgram({"--headless", "--autoplay", "--until-level", std::to_string(kLevels + 1),
                         "--seed", seed, "--data-dir", (tmp.path / (name + "-data")).string(),
                         "--trace", trace.string(), "--max-frames", "400000"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return trace;
  };
  const auto first = run("a");
  const std::vector<ordered_json> trace = ReadTrace(first);
  ASSERT_FALSE(trace.empty());

  // Every stage loaded once and won once, in order: a loss would load a level's first stage
  // again, a skip would say so.
  std::vector<std::pair<int, int>> expected, loaded, won;
  for (int l = 1; l <= kLevels; ++l)
    for (int s = 0; s < 8; ++s) expected.emplace_back(l, s);
  std::vector<std::string> scenes, deadBosses;
  int levelsDone = 0;
  for (const auto& e : trace) {
    const std::string ev = e["event"];
    if (ev == "stage_loaded") loaded.emplace_back(e["level"].get<int>(), e["stage"].get<int>());
    if (ev == "stage_complete") {
      won.emplace_back(e["level"].get<int>(), e["stage"].get<int>());
      EXPECT_FALSE(e["skip"].get<bool>()) << e.dump();
    }
    if (ev == "level_complete") ++levelsDone;
    if (ev == "scene_loaded") scenes.push_back(e["scene"]);
    if (ev == "enemy_dead" && e["name"].get<std::string>().rfind("Boss", 0) == 0)
      deadBosses.push_back(e["name"]);
  }
  EXPECT_EQ(loaded, expected);
  EXPECT_EQ(won, expected);
  EXPECT_EQ(levelsDone, kLevels);
  // The level scenes in build order, and each level's own boss beaten at its top.
  ASSERT_EQ(scenes.size(), static_cast<size_t>(kLevels + 1));
  for (int l = 1; l <= kLevels; ++l) {
    EXPECT_TRUE(std::regex_search(scenes[static_cast<size_t>(l)],
                                  std::regex(R"(^LVL\$[^$]*\$)" + std::to_string(l) + "$")))
        << scenes[static_cast<size_t>(l)];
    EXPECT_NE(std::find(deadBosses.begin(), deadBosses.end(), bosses.at(l) + "(Clone)"),
              deadBosses.end())
        << "level " << l << "'s " << bosses.at(l);
  }
  const ordered_json& summary = trace.back();
  EXPECT_EQ(summary["event"], "summary");
  EXPECT_EQ(summary["level"], kLevels + 1);
  EXPECT_EQ(summary["exit"], 0);

  EXPECT_TRUE(ReadPlay(run("b")) == ReadPlay(first))
      << "seed " << seed << " played differently the second time";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Campaign, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& p) {
                           return "seed" + std::to_string(p.param);
                         });

}  // namespace
