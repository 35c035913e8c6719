// A level's worth of saves (eight stages: the progress record, the chest records, coins,
// keys, hearts, difficulty, the next-skin progress, and purchases that write several keys)
// with the disk failing from each of its writes in turn, for every kind of fault, written in
// place and on the save worker. Play must see every value it wrote, and once the disk
// recovers the disk must hold all of them: exactly what a run without faults leaves.

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <variant>

#include <gtest/gtest.h>

#include "engine/platform/data_dir.h"
#include "engine/platform/save_health.h"
#include "engine/platform/save_queue.h"
#include "engine/platform/settings_store.h"
#include "engine/testing/fault_injection.h"
#include "engine/testing/test_world.h"

#include "src/game/game_file.h"

using namespace engine;

namespace savefaults {

using Snapshot = std::map<std::string, std::variant<int, float, std::string>>;

// Fsync is free on a memory file system; the test makes thousands of commits.
std::filesystem::path FastTempDir() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) {
    std::string t = "/dev/shm/dr-faults-XXXXXX";
    if (mkdtemp(t.data())) return t;
  }
  return MakeTempDir("dr-faults");
}

struct Model {
  Snapshot values;
  GameFile progress;
};

// One level as the game saves it. After every write, what play reads must be what it wrote.
void PlayOneLevel(Model& m) {
  SettingsStore& s = Prefs::Store();
  auto setInt = [&](const char* k, int v) {
    s.SetInt(k, v);
    m.values[k] = v;
    s.Save();
    ASSERT_EQ(s.GetInt(k), v) << k;
  };
  auto setString = [&](const char* k, const std::string& v) {
    s.SetString(k, v);
    m.values[k] = v;
    s.Save();
    ASSERT_EQ(s.GetString(k), v) << k;
  };
  std::string chests = "{\"ChestsLevelsData\":[";
  std::string skins = "D1,D2,";
  int coins = 100;
  for (int stage = 0; stage < 8; ++stage) {
    m.progress = {.CurrentLevel = 3, .CurrentStage = stage};
    FileSystem::SaveFile(m.progress);
    ASSERT_EQ(FileSystem::LoadFile(), m.progress) << "play goes on from the place it reached";
    chests += (stage ? "," : "") + std::string("{\"LevelNum\":3,\"StageNum\":") +
              std::to_string(stage) + "}";
    setString("chestsdata", chests + "]}");
    setInt("KeysCount", stage % 3);
    setInt("SoftCoins", coins += 15);
    setInt("CurrHP", 3 - stage % 2);
    setString("diffconf", std::to_string(stage + 4));
    s.SetFloat("sfos", static_cast<float>(stage) / 8);
    m.values["sfos"] = static_cast<float>(stage) / 8;
    s.Save();
    if (stage % 3 == 2) {
      SettingsStore::Batch purchase(s);
      setInt("SoftCoins", coins -= 40);
      setString("Skins", skins += "S" + std::to_string(stage) + ",");
      setString("skinsdata", "{\"Skins\":[" + std::to_string(stage) + "]}");
    }
  }
  m.progress = {.CurrentLevel = 4, .CurrentStage = 0};
  FileSystem::SaveFile(m.progress);
}

Snapshot OnDisk(const std::filesystem::path& file, const Snapshot& keys) {
  SettingsStore s(file);
  Snapshot out;
  for (const auto& [k, v] : keys) {
    if (!s.HasKey(k)) continue;
    if (std::holds_alternative<int>(v))
      out[k] = s.GetInt(k);
    else if (std::holds_alternative<float>(v))
      out[k] = s.GetFloat(k);
    else
      out[k] = s.GetString(k);
  }
  return out;
}

struct LevelRun {
  Model model;
  Snapshot disk;
  GameFile progress;
};

// One run in a fresh folder, the disk failing from write `from` (never when negative) to
// the end of the level; then the disk recovers and the game saves once more, as it does
// at its next write.
LevelRun PlayWithFault(FaultInjection& faults, int from, WriteFault fault, bool onWorker) {
  const std::filesystem::path dir = FastTempDir();
  DataDir::Override(dir);
  SaveHealth::Reset();
  faults.Restart();
  SaveQueue queue(onWorker ? SaveQueue::Mode::Worker : SaveQueue::Mode::Inline);
  SaveQueue::Install(&queue);
  Prefs::Open(dir / "settings.sqlite", onWorker ? &queue : nullptr);
  if (from >= 0) faults.Fail(from, fault);
  LevelRun r;
  PlayOneLevel(r.model);
  queue.Flush();  // every write of the level is tried while the disk fails
  faults.Heal();
  Prefs::Save();
  FileSystem::LoadFile();  // writes a refused record at last
  Prefs::Close();
  queue.Flush();
  SaveQueue::Install(nullptr);
  r.disk = OnDisk(dir / "settings.sqlite", r.model.values);
  r.progress = FileSystem::LoadFileFrom(dir / "duskRover.dr");
  std::filesystem::remove_all(dir);
  return r;
}

}  // namespace savefaults

using namespace savefaults;

class LevelSavesUnderFaults : public testing::TestWithParam<std::tuple<WriteFault, bool>> {};

TEST_P(LevelSavesUnderFaults, FailingFromEveryWriteInTurnLosesNothing) {
  const auto [fault, onWorker] = GetParam();
  FaultInjection faults;
  const LevelRun clean = PlayWithFault(faults, -1, fault, onWorker);
  const int writes = faults.writes();
  // On the worker, saves made while a write waits join it, so there are fewer writes.
  ASSERT_GT(writes, onWorker ? 20 : 100) << "the level writes to the store and the save file";
  ASSERT_EQ(clean.disk, clean.model.values);
  int injected = 0;
  for (int k = 0; k < writes; ++k) {
    const LevelRun r = PlayWithFault(faults, k, fault, onWorker);
    injected += faults.injected();
    ASSERT_FALSE(HasFatalFailure()) << "from write " << k;
    ASSERT_EQ(r.disk, clean.disk) << "settings lost with the disk failing from write " << k;
    ASSERT_EQ(r.progress, clean.progress) << "progress lost with the disk failing from write " << k;
  }
  std::printf(
      "fault injection (%s, %s): %d writes in a level, a run failing from each; %d writes "
      "failed, 0 values lost\n",
      WriteFaultName(fault), onWorker ? "save worker" : "in place", writes, injected);
  DataDir::Override({});
}

INSTANTIATE_TEST_SUITE_P(EveryFault, LevelSavesUnderFaults,
                         testing::Combine(testing::ValuesIn(kEveryWriteFault), testing::Bool()),
                         [](const auto& p) {
                           return WriteFaultTestName(std::get<0>(p.param)) +
                                  (std::get<1>(p.param) ? "OnWorker" : "InPlace");
                         });
