// The store against a disk that says no: a lock held by another process, a full disk, an
// I/O error, a read-only file system; and against a file with damaged rows. Only real damage
// moves a file aside; otherwise play goes on with the old data and nothing is lost.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/platform/save_health.h"
#include "engine/platform/settings_store.h"
#include "engine/testing/fault_injection.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

// Looks at the names directly inside dir, so a test must call it before removing the directory.
int FilesMovedAside(const std::filesystem::path& dir) {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().find("damaged") != std::string::npos) ++n;
  return n;
}

// A store holding what a player has earned.
std::filesystem::path StoreWithProgress(const std::filesystem::path& dir) {
  auto file = dir / "settings.sqlite";
  // The store is a local, so its connection is closed on return and the caller starts with a file
  // nobody holds.
  SettingsStore s(file);
  s.SetInt("SoftCoins", 500);
  s.SetString("Skins", "D1,D2,H4,");
  EXPECT_TRUE(s.Save());
  return file;
}

// Another process's connection, to hold locks and write raw rows.
struct Other {
  sqlite3* db = nullptr;
  explicit Other(const std::filesystem::path& file) { sqlite3_open(file.c_str(), &db); }
  ~Other() { sqlite3_close(db); }
  // Runs several statements separated by semicolons and stops at the first that fails, so
  // SQLITE_OK means that all of them ran.
  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

}  // namespace

class SettingsStoreFaults : public testing::TestWithParam<WriteFault> {};

// Runs once for each write fault. The inner scope closes the failing store and ends the injection,
// so the final checks read what truly reached the file.
TEST_P(SettingsStoreFaults, OldDataStaysReadableChangesWaitInMemoryAndLandOnceTheDiskRecovers) {
  SaveHealth::Reset();
  auto dir = MakeTempDir();
  auto file = StoreWithProgress(dir);
  {
    // Must exist before the store opens its connection, or the store's writes would not pass
    // through it.
    FaultInjection faults;
    // Zero lets no write through first: the fault strikes from the very first one.
    faults.Fail(0, GetParam());
    SettingsStore s(file);
    EXPECT_EQ(s.GetInt("SoftCoins"), 500) << "the old data is read, not moved aside";
    EXPECT_EQ(s.GetString("Skins"), "D1,D2,H4,");
    s.SetInt("SoftCoins", 510);
    EXPECT_FALSE(s.Save());
    EXPECT_TRUE(SaveHealth::Failing()) << "the player is told progress cannot be saved";
    EXPECT_EQ(s.GetInt("SoftCoins"), 510) << "play goes on with the change";
    // Nothing was set since the last attempt, so this fails only if the store still remembers 510
    // as unsaved.
    EXPECT_FALSE(s.Save()) << "retried, still failing";
    // Guards the test itself: without an injected fault the failures above would have another
    // cause.
    EXPECT_GT(faults.injected(), 0);
    faults.Heal();
    EXPECT_TRUE(s.Save()) << "the retry lands once the disk takes writes again";
    EXPECT_FALSE(SaveHealth::Failing());
  }
  SettingsStore again(file);
  EXPECT_EQ(again.GetInt("SoftCoins"), 510);
  EXPECT_EQ(again.GetString("Skins"), "D1,D2,H4,");
  EXPECT_EQ(FilesMovedAside(dir), 0);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(EveryFault, SettingsStoreFaults, testing::ValuesIn(kEveryWriteFault),
                         [](const auto& p) { return WriteFaultTestName(p.param); });

TEST(SettingsStoreLocks, AWriterElsewhereDelaysSavesButNothingIsMovedAsideOrLost) {
  SaveHealth::Reset();
  auto dir = MakeTempDir();
  auto file = StoreWithProgress(dir);
  Other other(file);
  // Takes the write lock at once but still lets others read, which is why the store below opens as
  // ReadWrite and sees 500 while its save is refused.
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
  SettingsStore s(file);
  EXPECT_EQ(s.mode(), SettingsStore::Mode::ReadWrite);
  EXPECT_EQ(s.GetInt("SoftCoins"), 500);
  s.SetInt("SoftCoins", 480);
  EXPECT_FALSE(s.Save()) << "busy after the wait";
  EXPECT_TRUE(s.HasUnsavedChanges());
  // The other connection changed nothing; its commit only releases the lock.
  ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
  EXPECT_TRUE(s.Save());
  // A second store reads the file afresh, so 480 cannot come from the memory of s.
  EXPECT_EQ(SettingsStore(file).GetInt("SoftCoins"), 480);
  EXPECT_EQ(FilesMovedAside(dir), 0);
  std::filesystem::remove_all(dir);
}

TEST(SettingsStoreLocks, AFileLockedAgainstReadersIsLeftAloneNotTakenForDamage) {
  SaveHealth::Reset();
  auto dir = MakeTempDir();
  auto file = StoreWithProgress(dir);
  {
    Other other(file);
    // BEGIN EXCLUSIVE alone still admits readers when a database uses write-ahead logging; the
    // exclusive locking mode shuts them out too. The UPDATE writes each value back as it was, so
    // the progress checked at the end is unchanged.
    ASSERT_EQ(
        other.Exec(
            "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE settings SET value = value"),
        SQLITE_OK);
    SettingsStore s(file);
    EXPECT_NE(s.mode(), SettingsStore::Mode::ReadWrite);
    // Zero would wipe out the 500 coins if it ever reached the file, so reading 500 at the end
    // proves that this store wrote nothing.
    s.SetInt("SoftCoins", 0);
    EXPECT_FALSE(s.Save()) << "a file that could not be read is never written over";
    EXPECT_TRUE(SaveHealth::Failing());
    // Exclusive locking mode keeps the file lock beyond the transaction, until the connection
    // closes. As s is destroyed before other, it never sees the file unlocked.
    other.Exec("ROLLBACK");
  }
  EXPECT_EQ(FilesMovedAside(dir), 0);
  SettingsStore after(file);
  EXPECT_EQ(after.GetInt("SoftCoins"), 500);
  EXPECT_EQ(after.GetString("Skins"), "D1,D2,H4,");
  std::filesystem::remove_all(dir);
}

TEST(SettingsStoreRows, ADamagedRowIsSkippedAndTheRestIsRead) {
  auto dir = MakeTempDir();
  auto file = StoreWithProgress(dir);
  {
    Other other(file);
    // Rows this game never writes: a NULL key, values of the wrong type or out of range.
    // The table is rebuilt without its checks, as an older or foreign writer might have left it.
    ASSERT_EQ(other.Exec("ALTER TABLE settings RENAME TO old;"
                         "CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT, value);"
                         "INSERT INTO settings SELECT * FROM old; DROP TABLE old;"
                         "INSERT INTO settings VALUES(NULL, 'int', 7);"
                         "INSERT INTO settings VALUES('KeysCount', 'int', 'three');"
                         "INSERT INTO settings VALUES('CurrHP', 'int', 1e20);"
                         "INSERT INTO settings VALUES('Big', 'int', 9000000000);"
                         "INSERT INTO settings VALUES('volume', 'float', 1e300);"
                         "INSERT INTO settings VALUES('odd', 'blob', x'00');"
                         "INSERT INTO settings VALUES('name', 'string', NULL);"),
              SQLITE_OK);
  }
  SettingsStore s(file);
  EXPECT_EQ(s.GetInt("SoftCoins"), 500);
  EXPECT_EQ(s.GetString("Skins"), "D1,D2,H4,");
  // The row with the NULL key has no name to ask for; that the good rows were read shows it did no
  // harm.
  for (const char* key : {"KeysCount", "CurrHP", "Big", "volume", "odd", "name"})
    EXPECT_FALSE(s.HasKey(key)) << key;
  // The store reports no such key, yet its row is still in the table, so the save has to replace a
  // row and not just insert one.
  s.SetInt("KeysCount", 2);
  EXPECT_TRUE(s.Save()) << "a damaged row is written over like any other";
  EXPECT_EQ(SettingsStore(file).GetInt("KeysCount"), 2);
  EXPECT_EQ(FilesMovedAside(dir), 0);
  std::filesystem::remove_all(dir);
}

TEST(SettingsStoreBatch, WritesOfABatchLandTogetherAtItsEnd) {
  auto dir = MakeTempDir();
  auto file = StoreWithProgress(dir);
  SettingsStore s(file);
  {
    // Lives until the closing brace, where its destructor commits. Until then Save returns true
    // without touching the disk, so true means accepted here, not durable.
    SettingsStore::Batch purchase(s);
    s.SetInt("SoftCoins", 300);
    EXPECT_TRUE(s.Save());
    {
      // Ending a nested batch commits nothing; its change joins those of the outer one.
      SettingsStore::Batch inner(s);
      s.SetString("Skins", "D1,D2,H4,H5,");
      s.Save();
    }
    // Needs its own connection: s would answer 300 from memory and show nothing about the file.
    SettingsStore meanwhile(file);
    EXPECT_EQ(meanwhile.GetInt("SoftCoins"), 500)
        << "nothing is committed before the outermost batch ends";
    EXPECT_EQ(meanwhile.GetString("Skins"), "D1,D2,H4,");
  }
  // Opened after the outer batch has ended but while s is still open, so the commit came from the
  // batch and not from closing the store.
  SettingsStore after(file);
  EXPECT_EQ(after.GetInt("SoftCoins"), 300);
  EXPECT_EQ(after.GetString("Skins"), "D1,D2,H4,H5,");
  std::filesystem::remove_all(dir);
}
