// The autoplayer's runs on the shipped content, compared line for line with committed
// copies. Any change that alters play changes these traces, and has to say so by
// re-recording them: DR_UPDATE_GOLDEN=1 ctest -R GoldenTrace rewrites the copies.
// Only the summary line may carry more keys than its copy (timings are not play).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/runner/run_program.h"

using nlohmann::ordered_json;
using runtest::ReadTrace;
using runtest::RunProgram;
using runtest::TempFolder;

namespace {

struct GoldenRun {
  const char* name;  // the committed copy, tests/runner/golden/<name>.jsonl
  std::vector<std::string> args;
};

void PrintTo(const GoldenRun& g, std::ostream* os) { *os << g.name; }

class GoldenTrace : public testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenTrace, MatchesTheCommittedCopyLineForLine) {
  const GoldenRun& g = GetParam();
  TempFolder tmp(std::string("dr-golden-") + g.name);
  const auto trace = tmp.path / "trace.jsonl";
  std::vector<std::string> args = {"--headless", "--autoplay",
                                   "--data-dir", (tmp.path / "data").string(),
                                   "--trace",    trace.string()};
  args.insert(args.end(), g.args.begin(), g.args.end());
  const auto run = RunProgram(args);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const std::filesystem::path copy =
      std::filesystem::path("tests/runner/golden") / (std::string(g.name) + ".jsonl");
  if (std::getenv("DR_UPDATE_GOLDEN")) {
    // The copy holds the play only: with this machine's frame timings in it, the next run's
    // summary would never match.
    std::ofstream out(copy, std::ios::trunc);
    for (const ordered_json& line : runtest::ReadPlay(trace)) out << line.dump() << '\n';
    ASSERT_TRUE(out.flush()) << "cannot write " << copy;
    GTEST_SKIP() << "re-recorded " << copy;
  }
  const std::vector<ordered_json> want = ReadTrace(copy);
  const std::vector<ordered_json> got = ReadTrace(trace);
  ASSERT_FALSE(want.empty()) << copy << " is missing or empty";
  for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
    ordered_json line = got[i];
    if (want[i].value("event", "") == "summary")
      for (auto it = got[i].begin(); it != got[i].end(); ++it)
        if (!want[i].contains(it.key())) line.erase(it.key());
    ASSERT_EQ(line, want[i]) << copy << " line " << i + 1 << " differs";
  }
  EXPECT_EQ(got.size(), want.size()) << copy << ": the run has a different number of lines";
}

// Levels 1-3 from a fresh data folder, and the repeat level for a fixed number of frames.
INSTANTIATE_TEST_SUITE_P(
    ShippedGame, GoldenTrace,
    testing::Values(
        GoldenRun{"levels_seed1", {"--seed", "1", "--until-level", "4", "--max-frames", "400000"}},
        GoldenRun{"levels_seed2", {"--seed", "2", "--until-level", "4", "--max-frames", "400000"}},
        GoldenRun{"levels_seed3", {"--seed", "3", "--until-level", "4", "--max-frames", "400000"}},
        GoldenRun{"repeat_seed1",
                  {"--seed", "1", "--scene", "REP_Endless", "--max-frames", "20000"}},
        GoldenRun{"repeat_seed2",
                  {"--seed", "2", "--scene", "REP_Endless", "--max-frames", "20000"}},
        GoldenRun{"repeat_seed3",
                  {"--seed", "3", "--scene", "REP_Endless", "--max-frames", "20000"}}),
    [](const testing::TestParamInfo<GoldenRun>& run) { return std::string(run.param.name); });

}  // namespace
