/*
 * Writes settings through one store and reads them back through another on the same file, so the
 * values must have passed through the disk. The first test covers saved, unsaved and deleted keys
 * and reads of the wrong kind. The second starts from a file that is no database and expects a
 * working, empty store.
 */
#include "engine/platform/settings_store.h"

#include <fstream>

#include <gtest/gtest.h>

#include "engine/testing/test_world.h"

using namespace engine;

TEST(SettingsStore, ValuesSurviveReopenAndKindsAreStrict) {
  auto dir = MakeTempDir();
  auto file = dir / "settings.sqlite";
  {
    SettingsStore s(file);
    s.SetInt("KeysCount", 3);
    s.SetFloat("volume", 0.25f);
    s.SetString("Skins", "D1,D2,X,");
    // A quote and a semicolon in the key would break any SQL that had the key pasted into its
    // text.
    s.SetString("it's; DROP TABLE settings;--", "safe");
    EXPECT_TRUE(s.Save());
    s.SetInt("unsaved", 1);  // never saved: lost on close
  }
  SettingsStore s(file);
  EXPECT_EQ(s.GetInt("KeysCount"), 3);
  EXPECT_EQ(s.GetFloat("volume"), 0.25f);
  EXPECT_EQ(s.GetString("Skins"), "D1,D2,X,");
  EXPECT_EQ(s.GetString("it's; DROP TABLE settings;--"), "safe");
  EXPECT_FALSE(s.HasKey("unsaved"));
  EXPECT_EQ(s.GetInt("Skins", -1), -1) << "a key of another kind reads as the default";
  EXPECT_EQ(s.GetString("KeysCount", "d"), "d");
  s.DeleteKey("KeysCount");
  s.Save();
  EXPECT_FALSE(SettingsStore(file).HasKey("KeysCount"));
  std::filesystem::remove_all(dir);
}

TEST(SettingsStore, GarbageFileIsMovedAsideAndStoreStartsEmpty) {
  auto dir = MakeTempDir();
  auto file = dir / "settings.sqlite";
  {
    std::ofstream out(file, std::ios::binary);
    // A fixed pattern, the same on each run; it starts with byte 11, while a SQLite file starts
    // with the letter S.
    for (int i = 0; i < 4096; ++i) out.put(static_cast<char>(i * 37 + 11));
  }
  {
    SettingsStore s(file);
    EXPECT_FALSE(s.HasKey("anything"));
    s.SetInt("fresh", 1);
    EXPECT_TRUE(s.Save());
  }
  int aside = 0;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().find("damaged") != std::string::npos) ++aside;
  EXPECT_GE(aside, 1) << "the damaged file is kept, renamed";
  EXPECT_EQ(SettingsStore(file).GetInt("fresh"), 1);
  std::filesystem::remove_all(dir);
}
