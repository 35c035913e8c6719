// The progress save file and the choice of level scene.

#include <fstream>
#include <future>
#include <random>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/save_health.h"
#include "engine/platform/save_queue.h"
#include "engine/testing/fault_injection.h"
#include "engine/testing/kill_test.h"
#include "engine/ui/button.h"

#include "tests/game/level_fixture.h"

using namespace engine;
using namespace leveltest;

namespace {

TEST(SaveFile, RoundTripsAndAMissingFileIsTheDefault) {
  TestWorld tw;
  EXPECT_EQ(FileSystem::FullPath(), tw.dataDir() / "duskRover.dr");
  // Nothing has been saved yet, so this read finds no file and gives level 1, stage 0.
  EXPECT_EQ(FileSystem::LoadFile(), (GameFile{1, 0}));
  StaticGameObserver::SaveProgress(7, 3);
  int level = 0, stage = 0;
  StaticGameObserver::LoadStartProgress(level, stage);
  EXPECT_EQ(level, 7);
  EXPECT_EQ(stage, 3);
}

// The record goes to the save worker; until the disk holds it, play reads it from memory,
// and one the disk refused is written again at the next read.
TEST(SaveFile, OnTheSaveWorkerReadsSeeTheLastSaveAndARefusedOneIsWrittenAgain) {
  Log::SetQuiet(true);
  TestWorld tw;
  SaveQueue& saves = tw.runtime().saves();
  ASSERT_EQ(saves.mode(), SaveQueue::Mode::Worker);
  // Puts a known record on disk, so that the read of the file below can tell old contents from the
  // saves still waiting.
  StaticGameObserver::SaveProgress(2, 1);
  saves.Flush();
  {
    std::promise<void> letGo;
    // This job blocks the worker until letGo is set, which keeps both saves below from reaching
    // the disk while they are checked.
    saves.Post([held = letGo.get_future().share()] { held.wait(); });
    StaticGameObserver::SaveProgress(5, 3);
    StaticGameObserver::SaveProgress(5, 4);
    EXPECT_EQ(FileSystem::LoadFile(), (GameFile{5, 4})) << "a read after a save sees it";
    EXPECT_TRUE(FileSystem::HasUnsavedRecord());
    // LoadFileFrom reads the given file itself, whereas LoadFile prefers the record still held in
    // memory. That is why the two answers differ here.
    EXPECT_EQ(FileSystem::LoadFileFrom(FileSystem::FullPath()), (GameFile{2, 1}))
        << "the save only handed the record over";
    // The worker must be released before the Flush below, which would otherwise wait on a job that
    // cannot end.
    letGo.set_value();
  }
  saves.Flush();
  EXPECT_FALSE(FileSystem::HasUnsavedRecord());
  EXPECT_EQ(FileSystem::LoadFileFrom(FileSystem::FullPath()), (GameFile{5, 4}));

  FaultInjection faults;
  faults.Fail(0, WriteFault::DiskFull);
  StaticGameObserver::SaveProgress(6, 0);
  saves.Flush();
  EXPECT_TRUE(SaveHealth::Failing());
  EXPECT_TRUE(FileSystem::HasUnsavedRecord());
  faults.Heal();
  // This read does two things: it returns the refused record from memory and hands it to the
  // worker again. The fault has to be healed first, or the second write would fail like the first.
  EXPECT_EQ(FileSystem::LoadFile(), (GameFile{6, 0})) << "play goes on from the refused record";
  saves.Flush();
  EXPECT_FALSE(FileSystem::HasUnsavedRecord()) << "written again at that read";
  EXPECT_FALSE(SaveHealth::Failing());
  EXPECT_EQ(FileSystem::LoadFileFrom(FileSystem::FullPath()), (GameFile{6, 0}));
  Log::SetQuiet(false);
}

// A game can save faster than the disk syncs (a frame's several saves on a slow phone):
// what is saved while a write waits joins that write instead of queueing a sync of its
// own, and still lands before anything posted after the first of those saves.
TEST(SaveFile, SavesMadeWhileTheDiskIsBusyJoinTheWaitingWriteAndLandBeforeWhatFollows) {
  TestWorld tw;
  SaveQueue& saves = tw.runtime().saves();
  ASSERT_EQ(saves.mode(), SaveQueue::Mode::Worker);
  // The queued report job writes to both variables by reference, so they may be read only after
  // the Flush. The starting values, 0 and -1, fail the checks if the job never ran.
  GameFile reported{};
  int reportedCoins = -1;
  {
    std::promise<void> letGo;
    saves.Post([held = letGo.get_future().share()] { held.wait(); });
    for (int i = 1; i <= 1000; ++i) {
      Prefs::SetInt("SoftCoins", i);
      Prefs::Save();
      StaticGameObserver::SaveProgress(i, i % 8);
      // Posted after the first save only. The later saves join the write that already waits ahead
      // of this job, so it may see any value from 1 up, and the checks below ask for at least 1
      // and not for exactly 1.
      if (i == 1)
        saves.Post([&] {  // a report of the first save, as the analytics lines are
          reported = FileSystem::LoadFileFrom(FileSystem::FullPath());
          // A second store opened on the same database reads what was committed to disk, not what
          // Prefs holds in memory.
          reportedCoins = SettingsStore(tw.dataDir() / "settings.sqlite").GetInt("SoftCoins", -1);
        });
    }
    // Checked while the worker is still held. Queued one by one, the thousand rounds would leave
    // about two thousand jobs here.
    EXPECT_LE(saves.Queued(), 4u) << "the held job, one commit, one file write and the report";
    letGo.set_value();
  }
  saves.Flush();
  EXPECT_GE(reported.CurrentLevel, 1)
      << "the report ran before the save it reports reached the disk";
  EXPECT_GE(reportedCoins, 1);
  // The last round saved level 1000 with stage 1000 % 8, which is 0.
  EXPECT_EQ(FileSystem::LoadFileFrom(FileSystem::FullPath()), (GameFile{1000, 0}));
  EXPECT_EQ(SettingsStore(tw.dataDir() / "settings.sqlite").GetInt("SoftCoins", -1), 1000);
}

// Deserialize must give nothing for a damaged record, not a plausible but wrong one. The cuts run
// from 0 bytes to one short of the full length, and the flips cover every bit of the record.
TEST(SaveFile, EveryTruncationAndEverySingleBitFlipReadsAsTheDefault) {
  const std::string good = GameFile{12, 5}.Serialize();
  ASSERT_EQ(GameFile::Deserialize(good), (GameFile{12, 5}));
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_EQ(GameFile::Deserialize(good.substr(0, n)), std::nullopt)
        << "prefix of " << n << " bytes";
  for (size_t bit = 0; bit < good.size() * 8; ++bit) {
    std::string bad = good;
    // Bit 13, for example, is bit 5 of byte 1, so that byte is XORed with 32. Each pass starts
    // from a fresh copy, so just one bit is wrong at a time.
    bad[bit / 8] = static_cast<char>(bad[bit / 8] ^ (1 << (bit % 8)));
    EXPECT_EQ(GameFile::Deserialize(bad), std::nullopt) << "bit " << bit;
  }
}

TEST(SaveFile, ForeignOrDamagedFilesReadAsTheDefaultAndGrantNothing) {
  TestWorld tw;
  auto write = [](const std::string& bytes) {
    ASSERT_TRUE(WriteFileAtomically(FileSystem::FullPath(), bytes));
  };
  const std::string good = GameFile{4, 2}.Serialize();
  std::string otherVersion = good;
  otherVersion[4] = 2;
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The last two cases go through Serialize, so their checksums match; they can be refused only
  // for the values they hold.
  for (const Case& c :
       {Case{"empty", ""}, Case{"text", "level=30\nstage=7\n"}, Case{"longer", good + "x"},
        Case{"other version", otherVersion},
        Case{"level 0 with a valid checksum", GameFile{0, 0}.Serialize()},
        Case{"negative stage with a valid checksum", GameFile{3, -1}.Serialize()}}) {
    write(c.bytes);
    EXPECT_EQ(FileSystem::LoadFile(), GameFile::Default()) << c.what;
  }
  // The file left by the last case has to go first, since a folder cannot be created under a name
  // that is taken.
  std::filesystem::remove(FileSystem::FullPath());
  std::filesystem::create_directory(FileSystem::FullPath());
  EXPECT_EQ(FileSystem::LoadFile(), GameFile::Default()) << "a folder in the file's place";
}

TEST(SaveFile, APlaceTheGameCannotReachIsMendedOrRefused) {
  TestWorld tw;
  EXPECT_EQ(GameFile::Deserialize(GameFile{3, 9}.Serialize()), (GameFile{3, 0}))
      << "a stage past the level's end starts the saved level over";
  // The highest valid stage index is one below the count, and it must come back unchanged while
  // anything past it falls back to 0.
  EXPECT_EQ(GameFile::Deserialize(GameFile{3, BaseLevel::StageCountOnLevel - 1}.Serialize()),
            (GameFile{3, BaseLevel::StageCountOnLevel - 1}));
  EXPECT_EQ(GameFile::Deserialize(GameFile{INT32_MAX, 0}.Serialize()), std::nullopt)
      << "a level whose next level cannot be counted";
  // The limit itself is still accepted, which pins the boundary from the inside.
  EXPECT_EQ(GameFile::Deserialize(GameFile{GameFile::kMaxLevel, 0}.Serialize()),
            (GameFile{GameFile::kMaxLevel, 0}));
  // A huge file (sparse: no disk used) is refused by its size, never read in.
  {
    std::ofstream(FileSystem::FullPath()) << GameFile{4, 2}.Serialize();
    // 200u << 20 is 209,715,200 bytes. The file still begins with a valid record, so its length is
    // the only thing wrong with it.
    std::filesystem::resize_file(FileSystem::FullPath(), 200u << 20);
  }
  EXPECT_EQ(ReadWholeFile(FileSystem::FullPath(), 4096), std::nullopt);
  EXPECT_EQ(FileSystem::LoadFile(), GameFile::Default());
}

// Two processes save to the same path at once, one always writing level 1 and the other level 2,
// so the surviving record shows that it came whole from one of them. Which of them writes last is
// left open.
TEST(SaveFile, TwoGamesOnOneFolderNeverShareATempFile) {
  auto dir = MakeTempDir();
  auto file = dir / "duskRover.dr";
  constexpr int kSaves = 400;
  pid_t pids[2];
  for (int g = 0; g < 2; ++g) {
    pids[g] = fork();
    ASSERT_GE(pids[g], 0);
    if (pids[g] == 0) {
      int failed = 0;
      for (int i = 0; i < kSaves; ++i)
        if (!FileSystem::SaveFileTo(file, {.CurrentLevel = 1 + g, .CurrentStage = i % 8})) ++failed;
      // _exit ends the child without running the test framework's or the parent's exit handlers;
      // the exit code carries the result back.
      _exit(failed == 0 ? 0 : 1);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    // WIFEXITED comes first because the exit status means something only for a child that ended by
    // itself and not by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save of one game failed";
  }
  const GameFile last = FileSystem::LoadFileFrom(file);
  EXPECT_TRUE(last.CurrentLevel == 1 || last.CurrentLevel == 2);
  int left = 0;
  // Counts every entry in the folder other than the save file.
  for (auto& e : std::filesystem::directory_iterator(dir)) left += e.path() != file;
  EXPECT_EQ(left, 0) << "no temp file is left behind";
  std::filesystem::remove_all(dir);
}

// Saves rising levels until it is killed, and reports each one only after its save has returned.
// The file can therefore be at most one level ahead of the last report. The stage is derived from
// the level, so a record mixed from two saves would show. Exit codes 3 and 4 tell a failed save
// from a failed report.
[[noreturn]] void SavingChild(const std::filesystem::path& file, int reportFd, int start) {
  for (int i = start;; ++i) {
    if (!FileSystem::SaveFileTo(file, {.CurrentLevel = i, .CurrentStage = i % 8})) _exit(3);
    if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
  }
}

TEST(SaveFile, KilledWhileSavingLeavesTheOldOrTheNewRecord) {
  auto dir = MakeTempDir();
  auto file = dir / "duskRover.dr";
  std::mt19937 rng(11);
  int committed = 0;
  for (int round = 0; round < 300; ++round) {
    // The child goes on from the level after the one on disk, so levels keep rising over the
    // rounds and an old record cannot pass for a new one.
    int reported =
        ForkAndKill([&](int fd) { SavingChild(file, fd, committed + 1); }, 3000, rng, committed);
    std::optional<std::string> bytes = ReadWholeFile(file);
    if (committed == 0 && !bytes) continue;  // killed before the first save finished
    ASSERT_TRUE(bytes) << "round " << round;
    std::optional<GameFile> got = GameFile::Deserialize(*bytes);
    ASSERT_TRUE(got) << "round " << round << ": the file was damaged";
    // If 42 was the last level reported, the file holds 42, or 43 when the kill fell between the
    // save of 43 and its report.
    ASSERT_TRUE(got->CurrentLevel == reported || got->CurrentLevel == reported + 1)
        << "round " << round << ": reported " << reported << ", file holds " << got->CurrentLevel;
    ASSERT_EQ(got->CurrentStage, got->CurrentLevel % 8);
    // Taken from the file and not from the report, since the file may be one level further on.
    committed = got->CurrentLevel;
  }
  std::filesystem::remove_all(dir);
}

// A level name needs the prefix "LVL$" in capitals, a second dollar sign and then a number up to
// the end. A space before the number is accepted; trailing letters, a missing number or one too
// big for an int are not.
TEST(SceneNames, LevelNumbersComeFromTheEndOfTheName) {
  struct Case {
    const char* name;
    int number;  // 0: not a level
  };
  for (Case c :
       {Case{"LVL$Forest$3", 3}, Case{"LVL$a1$12", 12}, Case{"LVL$$7", 7}, Case{"LVL$x$ 9", 9},
        Case{"Menu", 0}, Case{"LVL3", 0}, Case{"LVL$open3", 0}, Case{"LVL$a$", 0},
        Case{"lvl$a$3", 0}, Case{"LVL$a$3b", 0}, Case{"LVL$a$99999999999", 0}}) {
    std::optional<Level> l = SceneLoad::ParseLevel(c.name);
    EXPECT_EQ(l ? l->NumerLevel : 0, c.number) << c.name;
  }
  std::optional<Level> l = SceneLoad::ParseLevel("LVL$Forest$3");
  // The two indices are the positions of the dollar signs around the middle part: 3 and 10 in
  // "LVL$Forest$3".
  EXPECT_EQ(l->StartIndexComent, 3);
  EXPECT_EQ(l->EndIndexComent, 10);
  EXPECT_EQ(SceneLoad::GetNameSceneFromPath("Assets/Scenes/LVL$Forest$3.scene"), "LVL$Forest$3");
  EXPECT_EQ(SceneLoad::GetNameSceneFromPath("Scenes\\Menu.scene"), "Menu");
}

// The number is read after either "Location " or "Location_p_"; a name of another form, or one
// without a number, gives -1.
TEST(Location, ParsedFromTheStageTemplateName) {
  struct Case {
    const char* name;
    int location;
  };
  for (Case c : {Case{"Location 3", 3}, Case{"Location_p_14", 14}, Case{"Location 21", 21},
                 Case{"Room 3", -1}, Case{"Location x", -1}})
    EXPECT_EQ(GameHandler::ParseLocation(c.name), c.location) << c.name;
}

struct SceneChoiceTest : LevelFlowTest {
  // 30 level scenes without the full level contents: only their names matter here.
  void AddNamedScenes(int count) {
    World& w = tw->world();
    // Menu goes in first to take build index 0, which the start-up test loads by number.
    w.AddSceneToBuild("Menu", [](Scene&) {});
    for (int n = 1; n <= count; ++n) w.AddSceneToBuild(LevelSceneName(n), [](Scene&) {});
    w.AddSceneToBuild("Endless REP", [](Scene&) {});
  }
  std::string PassFrom(const std::string& scene) {
    tw->world().LoadSceneNow(tw->world().BuildIndexOf(scene));
    SceneLoad::LevelPassed();
    // LevelPassed only asks for the next scene; the step carries out the load, so the active scene
    // is read after it.
    tw->Step();
    return tw->world().activeScene().name();
  }
};

TEST_F(SceneChoiceTest, PassingALevelLoadsTheNextThenTheRepeatLevelForever) {
  AddNamedScenes(30);
  // Menu and the repeat scene are in the build list too, but do not count as levels.
  EXPECT_EQ(SceneLoad::GetListLevels().size(), 30u);
  EXPECT_EQ(PassFrom(LevelSceneName(1)), LevelSceneName(2));
  EXPECT_EQ(PassFrom(LevelSceneName(29)), LevelSceneName(30));
  EXPECT_EQ(PassFrom(LevelSceneName(30)), "Endless REP");
  EXPECT_EQ(PassFrom("Endless REP"), "Endless REP");
}

TEST_F(SceneChoiceTest, StartUpSceneOpensTheSavedLevelOrTheRepeatLevel) {
  AddNamedScenes(30);
  struct Case {
    int saved;
    std::string scene;
  };
  // Levels 30 and 31 sit on both sides of the last numbered scene; 57 shows that any later level
  // also leads to the repeat scene.
  for (const Case& c : {Case{1, LevelSceneName(1)}, Case{30, LevelSceneName(30)},
                        Case{31, "Endless REP"}, Case{57, "Endless REP"}}) {
    StaticGameObserver::SaveProgress(c.saved, 0);
    tw->world().LoadSceneNow(0);
    CreateObject("Menu")->AddComponent<MenuControll>();
    tw->Step();
    EXPECT_EQ(tw->world().activeScene().name(), c.scene) << "saved level " << c.saved;
  }
}

TEST_F(SceneChoiceTest, LoadLevelOnTheActiveSceneDoesNotReloadIt) {
  AddNamedScenes(3);
  tw->world().LoadSceneNow(tw->world().BuildIndexOf(LevelSceneName(2)));
  SceneLoad::LoadLevel(*SceneLoad::FindLevel(2));
  // Checked without a step in between, because a step would carry out a pending load and hide it.
  EXPECT_FALSE(tw->world().sceneLoadPending());
}

TEST_F(SceneChoiceTest, StartGameFollowsTheSavedLevel) {
  AddScenes(3);
  struct Case {
    int saved;
    std::string scene;  // where play goes
  };
  for (const Case& c : {Case{3, LevelSceneName(3)}, Case{4, "Endless REP"}}) {
    StaticGameObserver::SaveProgress(c.saved, 0);
    OpenLevel(1);
    Level()->StartGame();
    // Level 1 is open while another level is saved, so StartGame must not bring up a stage here;
    // it asks for the right scene, which the next step loads. Saved level 4 lies past the three
    // numbered ones and leads to the repeat scene.
    EXPECT_FALSE(CurrentStage()) << "saved level " << c.saved;
    tw->Step();
    EXPECT_EQ(tw->world().activeScene().name(), c.scene) << "saved level " << c.saved;
  }
}

TEST_F(SceneChoiceTest, DeveloperPanelJumpsToALevelOrAStage) {
  AddScenes(3);
  Play(1, 2);
  SceneObject* dev = CreateObject("Dev");
  ChangedLevel* panel = dev->AddComponent<ChangedLevel>();
  panel->goStage = CreateObject("GoStage", dev)->AddComponent<ui::Button>();
  panel->goLevel = CreateObject("GoLevel", dev)->AddComponent<ui::Button>();
  tw->Step();
  panel->stageInput = "6";
  panel->goStage->Press();
  // The stage number changes at once on the press, while the stage object is checked after a step.
  EXPECT_EQ(Level()->CurrStageNumber, 6);
  tw->Step();
  EXPECT_EQ(CurrentStage()->gameObject().name(), StageTemplateName(6) + "(Clone)");
  // Text, an empty field, a number past the last stage and a negative one must all leave the stage
  // reached by the valid jump.
  for (const char* bad : {"x", "", "99", "-1"}) {
    panel->stageInput = bad;
    panel->ChangeStage();
    EXPECT_EQ(Level()->CurrStageNumber, 6) << bad;
  }
  EXPECT_EQ(Saved(), (GameFile{1, 2})) << "a jump to a stage is not progress";
  // Levels count from 1: a typed 0 or below would be saved as a damaged progress and
  // send the next start back to level 1.
  for (const char* bad : {"abc", "0", "-3"}) {
    panel->levelInput = bad;
    panel->ChangeLevel();
    EXPECT_EQ(Saved(), (GameFile{1, 2})) << bad;
  }
  // The jump is made from a paused game, as it must lift the pause itself; otherwise the new level
  // would open frozen.
  Pause::SetPause();
  panel->levelInput = "3";
  panel->goLevel->Press();
  EXPECT_FALSE(Pause::IsPause());
  tw->Step();
  // Unlike a jump to a stage, a jump to a level is saved, and it starts at stage 0.
  EXPECT_EQ(Saved(), (GameFile{3, 0}));
  EXPECT_EQ(tw->world().activeScene().name(), LevelSceneName(3));
}

}  // namespace
