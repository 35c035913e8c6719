// The save queue and the settings store on it, with real SQLite files: the frame only hands
// over, the disk gets every save in the order made, a refused save is kept and lands under
// the newer ones, and closing the store, losing the focus and quitting wait for the disk.

#include "engine/platform/save_queue.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/save_health.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/testing/fault_injection.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace savequeue {

// Holds the queue's worker until opened, so that a test sees what a save leaves behind
// before the disk is written.
class Gate {
 public:
  explicit Gate(SaveQueue& queue) {
    queue.Post([opened = opened_] { opened.wait(); });
  }
  ~Gate() { Open(); }
  void Open() {
    if (!open_) promise_.set_value();
    open_ = true;
  }
  // Opens from another thread after `ms`, while this one is busy waiting for the queue.
  std::thread OpenLater(int ms) {
    open_ = true;
    return std::thread([this, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      promise_.set_value();
    });
  }

 private:
  std::promise<void> promise_;
  std::shared_future<void> opened_ = promise_.get_future().share();
  bool open_ = false;
};

int OnDisk(const std::filesystem::path& file, const char* key) {
  return SettingsStore(file).GetInt(key, -1);
}

// Saves when the game pauses, as the chest and skin records do.
struct SavesOnPause : Component {
  void OnApplicationPause(bool paused) override {
    if (!paused) return;
    Prefs::SetInt("paused", Prefs::GetInt("paused") + 1);
    Prefs::Save();
  }
};

}  // namespace savequeue

using namespace savequeue;

TEST(SaveQueue, JobsRunOnceEachInTheOrderPostedAndFlushWaitsForThem) {
  for (SaveQueue::Mode mode : {SaveQueue::Mode::Worker, SaveQueue::Mode::Inline}) {
    SCOPED_TRACE(mode == SaveQueue::Mode::Worker ? "worker" : "inline");
    SaveQueue queue(mode);
    std::vector<int> ran;  // touched by the jobs only, until the flush
    std::thread::id caller = std::this_thread::get_id(), runner;
    for (int i = 0; i < 500; ++i)
      queue.Post([&, i] {
        ran.push_back(i);
        runner = std::this_thread::get_id();
      });
    queue.Flush();
    EXPECT_FALSE(queue.Busy());
    ASSERT_EQ(ran.size(), 500u);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(ran[static_cast<size_t>(i)], i);
    EXPECT_EQ(runner == caller, mode == SaveQueue::Mode::Inline);
  }
}

TEST(SaveQueue, PostingNeverWaitsForTheDiskAndAFailingJobDoesNotStopTheOthers) {
  Log::SetQuiet(true);
  std::vector<int> ran;
  {
    SaveQueue queue;
    Gate gate(queue);
    queue.Post([&] { ran.push_back(1); });
    queue.Post([] { throw std::runtime_error("the disk caught fire"); });
    queue.Post([&] { ran.push_back(2); });
    EXPECT_TRUE(queue.Busy()) << "held by the gate, yet every post returned";
    EXPECT_TRUE(ran.empty());
    gate.Open();
    // Destroying the queue finishes what was posted.
  }
  Log::SetQuiet(false);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(SettingsStoreOnQueue, ASaveHandsOverAndReadsSeeItBeforeTheDiskDoes) {
  const auto dir = MakeTempDir();
  const auto file = dir / "settings.sqlite";
  SaveQueue queue;
  SettingsStore s(file, &queue);
  s.SetInt("SoftCoins", 10);
  s.Save();
  s.Flush();
  {
    Gate gate(queue);
    s.SetInt("SoftCoins", 25);
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(s.GetInt("SoftCoins"), 25) << "a read after a write sees the write";
    EXPECT_TRUE(s.HasUnsavedChanges()) << "on its way";
    EXPECT_EQ(OnDisk(file, "SoftCoins"), 10) << "the frame only handed it over";
  }
  s.Flush();
  EXPECT_FALSE(s.HasUnsavedChanges());
  EXPECT_EQ(OnDisk(file, "SoftCoins"), 25);
  std::filesystem::remove_all(dir);
}

TEST(SettingsStoreOnQueue, ABatchLandsWhole) {
  Log::SetQuiet(true);
  SaveHealth::Reset();
  const auto dir = MakeTempDir();
  const auto file = dir / "settings.sqlite";
  FaultInjection faults;  // before the store's connection opens
  SaveQueue queue;
  SettingsStore s(file, &queue);
  s.SetInt("SoftCoins", 100);
  s.Save();
  s.Flush();
  faults.Restart();
  {
    SettingsStore::Batch purchase(s);
    s.SetInt("SoftCoins", 60);
    s.Save();
    s.SetString("Skins", "H4,");
    s.Save();
  }
  s.Flush();
  const int oneCommit = faults.writes();
  ASSERT_GT(oneCommit, 1);
  // The same purchase with the disk failing half-way through its commit.
  faults.Restart();
  faults.Fail(oneCommit / 2, WriteFault::IoError);
  {
    SettingsStore::Batch purchase(s);
    s.SetInt("SoftCoins", 20);
    s.Save();
    s.SetString("Skins", "H4,H5,");
    s.Save();
  }
  s.Flush();
  {
    SettingsStore disk(file);
    EXPECT_EQ(disk.GetInt("SoftCoins"), 60);
    EXPECT_EQ(disk.GetString("Skins"), "H4,") << "the coins and the skin stay together";
  }
  faults.Heal();
  s.Save();
  s.Flush();
  SettingsStore disk(file);
  EXPECT_EQ(disk.GetInt("SoftCoins"), 20);
  EXPECT_EQ(disk.GetString("Skins"), "H4,H5,");
  Log::SetQuiet(false);
  std::filesystem::remove_all(dir);
}

TEST(SettingsStoreOnQueue, RefusedChangesAreKeptAndLandUnderTheNewerOnes) {
  Log::SetQuiet(true);
  SaveHealth::Reset();
  const auto dir = MakeTempDir();
  const auto file = dir / "settings.sqlite";
  FaultInjection faults;
  SaveQueue queue;
  SettingsStore s(file, &queue);
  faults.Fail(0, WriteFault::DiskFull);
  s.SetInt("SoftCoins", 1);
  s.SetInt("KeysCount", 1);
  s.Save();
  s.Flush();
  EXPECT_TRUE(SaveHealth::Failing()) << "the player is told";
  EXPECT_TRUE(s.HasUnsavedChanges());
  faults.Heal();
  s.SetInt("SoftCoins", 2);
  s.Save();
  s.Flush();
  EXPECT_FALSE(SaveHealth::Failing());
  EXPECT_FALSE(s.HasUnsavedChanges());
  EXPECT_EQ(OnDisk(file, "SoftCoins"), 2) << "the newer value, not the refused one";
  EXPECT_EQ(OnDisk(file, "KeysCount"), 1) << "the refused change that nothing replaced";
  // A refused save is tried again at the next save, even one with nothing new.
  faults.Fail(faults.writes(), WriteFault::DiskFull);
  s.SetInt("KeysCount", 3);
  s.Save();
  s.Flush();
  faults.Heal();
  s.Save();
  s.Flush();
  EXPECT_EQ(OnDisk(file, "KeysCount"), 3);
  Log::SetQuiet(false);
  std::filesystem::remove_all(dir);
}

TEST(SettingsStoreOnQueue, ClosingTheStoreWaitsForItsCommits) {
  const auto dir = MakeTempDir();
  const auto file = dir / "settings.sqlite";
  SaveQueue queue;
  Gate gate(queue);
  std::thread opener;
  {
    SettingsStore s(file, &queue);
    s.SetInt("CurrHP", 2);
    s.Save();
    opener = gate.OpenLater(30);
  }
  EXPECT_EQ(OnDisk(file, "CurrHP"), 2);
  opener.join();
  std::filesystem::remove_all(dir);
}

TEST(RuntimeSaves, LosingTheFocusQuittingAndClosingWaitForEverySave) {
  enum class Ending { FocusLost, Quit, Closed };
  for (Ending ending : {Ending::FocusLost, Ending::Quit, Ending::Closed}) {
    SCOPED_TRACE(static_cast<int>(ending));
    const auto dir = MakeTempDir();
    const auto file = dir / "settings.sqlite";
    auto tw = std::make_unique<TestWorld>(TestWorldOptions{.dataDir = dir});
    CreateObject("Records")->AddComponent<SavesOnPause>();
    tw->Step();
    Prefs::SetInt("SoftCoins", 70);
    Prefs::Save();
    // The disk is slow: the saves are still waiting when the game is told to stop.
    auto gate = std::make_unique<Gate>(tw->runtime().saves());
    std::thread opener = gate->OpenLater(50);
    if (ending == Ending::FocusLost) tw->runtime().SetApplicationFocus(false);
    if (ending == Ending::Quit) tw->runtime().Quit();
    if (ending == Ending::Closed) tw.reset();
    EXPECT_EQ(OnDisk(file, "SoftCoins"), 70) << "on disk when the call returns";
    if (ending == Ending::FocusLost) {
      EXPECT_EQ(OnDisk(file, "paused"), 1) << "what the pause saved";
    }
    opener.join();
    tw.reset();
    gate.reset();
    std::filesystem::remove_all(dir);
  }
}
