// The difficulty report on the shipped levels: one row per stage, and the threat curve's
// targets met (an idle ninja hit in time at the first and last difficulty, the autoplayer
// losing hearts after level 1 and still winning every stage at the first try).

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/runner/run_program.h"

TEST(DifficultyReport, TheShippedLevelsMeetTheThreatCurvesTargets) {
  const char* dir = std::getenv("DR_BINARY_DIR");
  const std::filesystem::path tool =
      std::filesystem::path(dir ? dir : "build/release") / "tools" / "difficulty_report";
  std::string out;
  FILE* pipe = popen(("'" + tool.string() + "' --check 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("every target met"), std::string::npos) << out;
  // A row for each of the eight stages of levels 1-3, the first of each playing itself.
  const std::regex row(R"(\n\| ([123])\.([1-8]) \| Location \d+ \| \d+ \| )");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(out.begin(), out.end(), row), std::sregex_iterator()), 24)
      << out;
  EXPECT_NE(out.find("| 1.1 | Location 1 | 0 | plays itself | plays itself |"), std::string::npos)
      << out;
}
