// The stage-complete frame of the real game: it hands its saves (the progress, the raised
// difficulty, the stage's report) to the save worker and writes nothing itself, play goes
// on from what it saved, and once the worker has run the disk holds all of it.

#include <filesystem>
#include <future>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/atomic_file.h"
#include "engine/platform/runtime.h"
#include "engine/platform/save_queue.h"
#include "engine/platform/settings_store.h"

#include "src/game/game_file.h"
#include "src/runner/game_session.h"
#include "src/stage/difficulty.h"

#include "tests/runner/run_program.h"

namespace {

struct Disk {
  GameFile progress;
  int difficulty = -1;
  int stageReports = 0;  // "level_finish" lines
};

Disk Read(const std::filesystem::path& data) {
  Disk d;
  d.progress = FileSystem::LoadFileFrom(data / "duskRover.dr");
  d.difficulty = engine::SettingsStore(data / "settings.sqlite")
                     .GetInt(DifficultyRepository::CurrentDifficultyConfigKey, -1);
  if (auto text = engine::ReadWholeFile(data / "analytics.jsonl")) {
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);)
      d.stageReports += line.find("\"level_finish\"") != std::string::npos;
  }
  return d;
}

TEST(StageCompleteSaves, TheFrameHandsOverAndTheDiskGetsAllOfIt) {
  runtest::TempFolder data("dr-stage-complete-saves");
  Runner::RunOptions o;
  o.headless = true;
  o.autoplay = true;
  o.seed = 1;
  o.dataDir = data.path.string();
  Runner::GameSession session(o);
  while (session.frame() < 2) session.Frame();
  engine::SaveQueue& saves = session.runtime().saves();
  saves.Flush();
  const Disk before = Read(data.path);
  ASSERT_EQ(before.progress.CurrentStage, 0);
  const int startDifficulty =
      engine::Prefs::GetInt(DifficultyRepository::CurrentDifficultyConfigKey);

  // The disk is slow from here on: nothing the game saves can land until it is let go.
  std::promise<void> letGo;
  saves.Post([held = letGo.get_future().share()] { held.wait(); });
  while (session.observer().stagesCompleted() == 0 && session.frame() < 20000) session.Frame();
  ASSERT_EQ(session.observer().stagesCompleted(), 1);
  const int difficulty = engine::Prefs::GetInt(DifficultyRepository::CurrentDifficultyConfigKey);
  EXPECT_EQ(FileSystem::LoadFile(), (GameFile{1, 1})) << "the game reads what it saved";
  EXPECT_EQ(difficulty, startDifficulty + 1);
  const Disk during = Read(data.path);
  EXPECT_EQ(during.progress, before.progress) << "the frame wrote nothing itself";
  EXPECT_EQ(during.difficulty, before.difficulty);
  EXPECT_EQ(during.stageReports, 0);

  letGo.set_value();
  saves.Flush();
  const Disk after = Read(data.path);
  EXPECT_EQ(after.progress, (GameFile{1, 1}));
  EXPECT_EQ(after.difficulty, difficulty);
  EXPECT_EQ(after.stageReports, 1);
  EXPECT_FALSE(FileSystem::HasUnsavedRecord());
}

}  // namespace
