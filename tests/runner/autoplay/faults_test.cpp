// Faults seen from outside the program: broken content wherever the game reads it, a save
// record the game cannot place, a trace that cannot be written. Each ends with the exit
// code and message the README promises, never with an empty scene or a silent success.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "src/game/game_file.h"

#include "tests/runner/run_program.h"

namespace fs = std::filesystem;
using runtest::RunProgram;
using runtest::TempFolder;

TEST(ProgramFaults, BrokenContentStopsTheRunWithExit2NamingFileAndPath) {
  struct Case {
    const char* file;
    const char* text;
    const char* says;
  } cases[] = {
      // Read at start-up.
      {"difficulty.json", R"({"DifficultyConfigs":[{"AttackSpeed":1e400}]})",
       "difficulty.json: $: not valid JSON"},
      {"resources/DialogueData.json", R"({"StagesDialogueData":[{"Level":"one"}]})",
       "DialogueData.json: $.StagesDialogueData[0].Level"},
      // Read while a scene is built.
      {"player.json", "", "player.json: $"},
      {"skins.json", R"({"heroes":5})", "skins.json: $.heroes"},
      {"level_progress.json", "[]", "level_progress.json: $"},
  };
  for (const Case& c : cases) {
    TempFolder content("dr-broken-content"), data("dr-broken-data");
    fs::remove_all(content.path);
    fs::copy("content", content.path, fs::copy_options::recursive);
    std::ofstream(content.path / c.file) << c.text;
    const auto run =
        RunProgram({"--headless", "--content-dir", content.path.string(), "--data-dir",
                    data.path.string(), "--seed", "1", "--autoplay", "--max-frames", "600"});
    EXPECT_EQ(run.exitCode, 2) << c.file << "\n" << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.says << "\n" << run.output;
  }
}

TEST(ProgramFaults, TheWindowStopsOnBrokenContentReadWhileASceneIsBuilt) {
  TempFolder content("dr-broken-window"), data("dr-broken-window-data");
  fs::remove_all(content.path);
  fs::copy("content", content.path, fs::copy_options::recursive);
  std::ofstream(content.path / "player.json") << "";
  // The window opens on SDL's offscreen driver, as every test runs.
  const auto run = RunProgram({"--content-dir", content.path.string(), "--data-dir",
                               data.path.string(), "--max-frames", "120"});
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find("player.json: $"), std::string::npos) << run.output;
}

TEST(ProgramFaults, ASavedStagePastTheLevelsEndStartsThatLevelOver) {
  TempFolder data("dr-stage-past-end");
  ASSERT_TRUE(
      FileSystem::SaveFileTo(data.path / "duskRover.dr", {.CurrentLevel = 2, .CurrentStage = 9}));
  const auto run = RunProgram({"--headless", "--data-dir", data.path.string(), "--seed", "1",
                               "--autoplay", "--until-level", "3", "--max-frames", "30000"});
  EXPECT_EQ(run.exitCode, 0) << "level 2 is played from its first stage\n" << run.output;
}

TEST(ProgramFaults, ATraceThatCannotBeWrittenIsAFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempFolder data("dr-trace-full");
  const auto run = RunProgram({"--headless", "--data-dir", data.path.string(), "--seed", "1",
                               "--max-frames", "30", "--trace", "/dev/full"});
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("--trace"), std::string::npos) << run.output;
}
