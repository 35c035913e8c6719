// The game killed (SIGKILL) at random moments while it saves: the progress record, plain
// settings, the chest and skin records, and purchases that take coins and give a skin.
// After every kill each value must be the old or the new one, and no purchase may be half
// made: the coins spent always match the skins bought. The saves are written in place, or
// on the save worker as the game writes them, with the round's report posted after them:
// what was reported must be on disk. Shards run in parallel; set DR_CRASH_KILLS (kills per
// shard) for a long run.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/platform/data_dir.h"
#include "engine/platform/save_queue.h"
#include "engine/platform/settings_store.h"
#include "engine/testing/kill_test.h"
#include "engine/testing/test_world.h"

#include "src/game/game_file.h"

using namespace engine;

namespace crashharness {

constexpr int kStartCoins = 1000000;
constexpr int kPrice = 10;

int KillsPerShard() {
  const char* env = std::getenv("DR_CRASH_KILLS");
  return env && std::atoi(env) > 0 ? std::atoi(env) : 250;
}

std::set<std::string> SkinsIn(const std::string& list) {
  std::set<std::string> out;
  size_t start = 0;
  for (size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
    out.insert(list.substr(start, comma - start));
  return out;
}

// Stored records that name the round that wrote them.
const std::pair<const char*, const char*> kRecords[] = {
    {"chestsdata", "{\"ChestsLevelsData\":[{\"StageNum\":0,\"ChestsData\":[],\"LevelNum\":%d}]}"},
    {"skinsdata", "{\"Skins\":[{\"Name\":\"H2\",\"AdsViewCount\":%d}]}"},
};

std::string Record(const char* format, int round) {
  char text[160];
  std::snprintf(text, sizeof text, format, round);
  return text;
}

// The round a record was written in (its last number) (0: never written), or -1 when it is no
// record we wrote.
int RoundOf(const std::string& text, const char* format) {
  if (text.empty()) return 0;
  const size_t colon = text.rfind(':');
  const int round = colon == std::string::npos ? -1 : std::atoi(text.c_str() + colon + 1);
  return round > 0 && Record(format, round) == text ? round : -1;
}

// Saves forever, each round as the game does, and reports a round once all of it is saved.
[[noreturn]] void Saver(const std::filesystem::path& dir, int reportFd, bool onWorker) {
  SaveQueue queue(onWorker ? SaveQueue::Mode::Worker : SaveQueue::Mode::Inline);
  SaveQueue::Install(&queue);
  DataDir::Override(dir);
  SettingsStore s(dir / "settings.sqlite", onWorker ? &queue : nullptr);
  for (int i = s.GetInt("round", 0) + 1;; ++i) {
    if (onWorker)
      FileSystem::SaveFile({.CurrentLevel = i, .CurrentStage = i % 8});
    else
      FileSystem::SaveFileTo(dir / "duskRover.dr", {.CurrentLevel = i, .CurrentStage = i % 8});
    s.SetInt("round", i);
    s.SetString("echo", std::to_string(i));
    s.Save();
    for (auto& [key, format] : kRecords) {
      s.SetString(key, Record(format, i));
      s.Save();
    }
    {
      SettingsStore::Batch purchase(s);
      s.SetInt("SoftCoins", s.GetInt("SoftCoins", kStartCoins) - kPrice);
      s.Save();
      s.SetString("Skins", s.GetString("Skins") + "S" + std::to_string(i) + ",");
      s.Save();
    }
    auto report = [reportFd, i] {
      if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
    };
    if (onWorker)
      queue.Post(report);
    else
      report();
  }
}

}  // namespace crashharness

using namespace crashharness;

namespace crashharness {

void KillAtRandom(int shard, bool onWorker) {
  const std::filesystem::path dir = MakeTempDir("dr-crash");
  std::mt19937 rng(static_cast<unsigned>(shard) * 7919u + (onWorker ? 2 : 1));
  const int kills = KillsPerShard();
  int done = 0;  // the round the store holds
  std::map<std::string, int> lastSeen;
  int lastProgress = 0;  // the level the record held after the last kill
  for (int k = 0; k < kills; ++k) {
    // Rounds of this life are numbered from done + 1, so 0 means none was reported.
    const int got = ForkAndKill([&](int fd) { Saver(dir, fd, onWorker); }, 15000, rng, 0);
    const int reported = got ? got : done;
    SettingsStore s(dir / "settings.sqlite");
    const int round = s.GetInt("round", 0);
    // In place a round is saved before it is reported. On the worker, rounds saved while a
    // commit waits join it, so the store may run ahead of the reports, never behind them.
    ASSERT_TRUE(onWorker ? round >= reported : (round == reported || round == reported + 1))
        << "kill " << k << ": reported " << reported << ", stored " << round;
    ASSERT_EQ(s.GetString("echo", "0"), std::to_string(round))
        << "keys of one save commit together";
    // A key holds its value from before the kill or from a round of this life no later than
    // the stored round (each key is saved after the round's number), and if a round was
    // reported, at least that one.
    const int start = done + 1;
    for (auto& [key, format] : kRecords) {
      const std::string v = s.GetString(key);
      const int r = RoundOf(v, format);
      ASSERT_GE(r, 0) << "kill " << k << ": " << key << " is neither old nor new: " << v;
      ASSERT_TRUE(r >= lastSeen[key] && r <= round && (reported < start || r >= reported))
          << "kill " << k << ": " << key << " from round " << r << ", before " << lastSeen[key]
          << ", reported " << reported;
      lastSeen[key] = r;
    }
    const std::string list = s.GetString("Skins");
    const std::set<std::string> skins = SkinsIn(list);
    ASSERT_EQ(skins.size() * static_cast<size_t>(kPrice) +
                  static_cast<size_t>(s.GetInt("SoftCoins", kStartCoins)),
              static_cast<size_t>(kStartCoins))
        << "kill " << k << ": coins and skins of a purchase go together (" << list << ")";
    ASSERT_EQ(std::count(list.begin(), list.end(), ','), static_cast<long>(skins.size()))
        << "a skin granted twice";
    const GameFile progress = FileSystem::LoadFileFrom(dir / "duskRover.dr");
    // On the worker the record and the store are written by jobs of their own, and a life
    // starts from the store's round: with nothing reported in this life the record is the
    // one before the kill or one of this life's.
    const bool kept = onWorker && !got &&
                      (progress.CurrentLevel == lastProgress || progress.CurrentLevel >= start);
    const bool reportedIsSaved = (kept || progress.CurrentLevel >= reported) &&
                                 (onWorker || progress.CurrentLevel <= reported + 1) &&
                                 progress.CurrentStage == progress.CurrentLevel % 8;
    ASSERT_TRUE(reportedIsSaved || (reported == 0 && progress == GameFile::Default()))
        << "kill " << k << ": progress at level " << progress.CurrentLevel << " after round "
        << reported;
    done = round;
    lastProgress = progress.CurrentLevel;
  }
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    EXPECT_EQ(name.find("damaged"), std::string::npos) << "the store was never damaged";
  }
  std::printf(
      "crash harness shard %d (%s): %d kills, the store at round %d, 0 lost or mixed values\n",
      shard, onWorker ? "save worker" : "in place", kills, done);
  std::filesystem::remove_all(dir);
}

}  // namespace crashharness

class CrashHarness : public testing::TestWithParam<int> {};
class CrashHarnessOnWorker : public testing::TestWithParam<int> {};

TEST_P(CrashHarness, EveryValueIsOldOrNewAndNothingIsGrantedTwice) {
  KillAtRandom(GetParam(), false);
}

TEST_P(CrashHarnessOnWorker, EveryValueIsOldOrNewNothingIsGrantedTwiceAndWhatWasReportedIsSaved) {
  KillAtRandom(GetParam(), true);
}

// Eight shards of 250 kills in place and four on the save worker: 3,000 kills in every
// test run, in parallel.
INSTANTIATE_TEST_SUITE_P(Shards, CrashHarness, testing::Range(0, 8));
INSTANTIATE_TEST_SUITE_P(Shards, CrashHarnessOnWorker, testing::Range(0, 4));
