/*
 * Checks how keys, soft coins and opened-chest records persist, and how a chest hands out its
 * item. A profile or a repository is given a SettingsStore and writes under fixed keys; the tests
 * read those keys back through a second object, through Prefs, or through a store reopened on the
 * same file. Profile values are stored at the write, while chest records stay in memory until an
 * explicit save, loss of focus or quit. The TestWorld made first in a test supplies the run's
 * store, the frames and the relaunch, so it has to outlive what is built on it.
 */
#include <climits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/save_queue.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/economy/chest.h"
#include "src/economy/chests_repository.h"
#include "src/economy/player_profile.h"

using namespace engine;
using namespace Game::Chests;

namespace {

using Changes = std::vector<std::pair<int, int>>;

// The profile and the chest records write the store they are given, and no other.
TEST(PlayerProfile, ProfileAndChestRecordsWriteTheStoreTheyAreGiven) {
  TestWorld tw;
  const auto file = tw.dataDir() / "other.sqlite";
  {
    // The inner scope ends this store's life before the same file is opened again below, so the
    // later reads come from the disk and not from this object.
    SettingsStore other(file);
    PlayerProfile profile(other);
    profile.KeysCount(2);
    profile.AddSoftCoins(40);
    auto* records = CreateObject("Records")->AddComponent<ChestsRepository>(other);
    records->AddOrUpdateChestData(1, 2, {"WoodChest", true, false});
    records->SaveChestsData();  // as when the game loses focus
    EXPECT_EQ(PlayerProfile(Prefs::Store()).KeysCount(), 0) << "the run's store is untouched";
    // A count of 0 could mean a stored zero, so the coins are checked by the presence of their key
    // instead.
    EXPECT_FALSE(Prefs::HasKey(PlayerProfile::SoftCoinsKey));
    Destroy(&records->gameObject());
    tw.Step();  // the records go before their store
  }
  SettingsStore reopened(file);
  EXPECT_EQ(PlayerProfile(reopened).KeysCount(), 2) << "saved at once";
  EXPECT_EQ(PlayerProfile(reopened).SoftCoins(), 40);
  EXPECT_TRUE(reopened.HasKey(ChestsRepository::WoodChestsDataKey));
}

TEST(PlayerProfile, KeysAreBoundedStoredAtOnceAndNotifiedOnRealChanges) {
  TestWorld tw;
  PlayerProfile profile(Prefs::Store());
  Changes seen;
  // The listener gets the new value first and the replaced one second: {3, 2} means two keys
  // became three.
  profile.OnKeysCountChanged.Add([&](int now, int prev) { seen.push_back({now, prev}); });

  EXPECT_EQ(profile.KeysCount(), 0) << "absent reads as 0";
  profile.KeysCount(0);  // same value: nothing
  profile.KeysCount(2);
  profile.KeysCount(3);
  profile.KeysCount(4);  // a fourth key is refused silently
  profile.KeysCount(-1);
  profile.KeysCount(3);  // same value again
  profile.KeysCount(0);
  // From 0, the write of 2 gives {2, 0} and the write of 3 gives {3, 2}. The refused 4 and -1 and
  // the repeated 3 add nothing, and the 3 in {0, 3} shows that they left the count alone.
  EXPECT_EQ(seen, (Changes{{2, 0}, {3, 2}, {0, 3}}));

  profile.KeysCount(3);
  // Saved at every write: once the save queue has run, the disk holds it.
  tw.runtime().saves().Flush();
  // A second store on the run's own file sees only what has reached the disk, not what the first
  // one holds in memory.
  SettingsStore reopened(tw.dataDir() / "settings.sqlite");
  EXPECT_EQ(reopened.GetInt(PlayerProfile::KeysCountKey), 3);
}

TEST(PlayerProfile, CoinsNotifyAndSaturateAndForeignValuesGrantNothing) {
  TestWorld tw;
  PlayerProfile profile(Prefs::Store());
  Changes seen;
  profile.OnSoftCoinsChanged.Add([&](int now, int prev) { seen.push_back({now, prev}); });
  profile.SoftCoins(0);
  profile.AddSoftCoins(500);
  profile.SoftCoins(500);
  profile.AddSoftCoins(-200);
  // Zero over an absent value and 500 over 500 are no changes, so four calls leave two pairs. A
  // negative amount spends: 500 - 200 = 300.
  EXPECT_EQ(seen, (Changes{{500, 0}, {300, 500}}));

  profile.SoftCoins(INT_MAX - 10);
  // The true sum would pass INT_MAX by 490.
  profile.AddSoftCoins(500);
  EXPECT_EQ(profile.SoftCoins(), INT_MAX) << "saturates instead of wrapping negative";

  // Values the game never writes, as a tampered store might hold them.
  const std::pair<int, int> foreign[] = {{7, 0}, {-3, 0}, {INT_MIN, 0}, {3, 3}};
  for (auto [stored, read] : foreign) {
    // The value is written behind the back of a profile that already exists, so the getter must
    // look in the store at each read. A count outside the valid range reads as 0 and is not
    // clamped: a stored 7 gives no keys, not three.
    Prefs::SetInt(PlayerProfile::KeysCountKey, stored);
    EXPECT_EQ(profile.KeysCount(), read) << stored;
  }
  Prefs::SetInt(PlayerProfile::SoftCoinsKey, -50);
  EXPECT_EQ(profile.SoftCoins(), 0);
}

TEST(ChestsRepository, RecordsAreUpdatedInPlaceAndStoredAsCompactOrderedJson) {
  TestWorld tw;
  ChestsRepository* repo;
  {
    Construction c;
    repo = CreateObject("Chests")->AddComponent<ChestsRepository>(engine::Prefs::Store());
  }
  repo->AddOrUpdateChestData(2, 0, {"WoodChest (1)", true, false});
  repo->AddOrUpdateChestData(2, 0, {"WoodChest", true, true});
  repo->AddOrUpdateChestData(1, 3, {"WoodChest", true, false});
  repo->AddOrUpdateChestData(2, 0, {"WoodChest (1)", true, true});  // same name: one record
  repo->AddOrUpdateChestData(2, 0, {"woodchest", false, false});    // names compare exactly

  // Levels and chests keep the order in which they were first added, so level 2 stands before
  // level 1. The update made to "WoodChest (1)" in the fourth call shows in its WithKey flag,
  // while the record keeps its first place.
  EXPECT_EQ(
      ToJson(repo->records()),
      R"J({"ChestsLevelsData":[{"LevelNum":2,"StageNum":0,"ChestsData":[)J"
      R"J({"Name":"WoodChest (1)","IsOpened":true,"WithKey":true},)J"
      R"J({"Name":"WoodChest","IsOpened":true,"WithKey":true},)J"
      R"J({"Name":"woodchest","IsOpened":false,"WithKey":false}]},)J"
      R"J({"LevelNum":1,"StageNum":3,"ChestsData":[{"Name":"WoodChest","IsOpened":true,"WithKey":false}]}]})J");
  EXPECT_EQ(repo->GetChestData(1, 3, "WoodChest"), (WoodChestData{"WoodChest", true, false}));
  // Level, stage and name must all match. "WoodChest (1)" exists under level 2, stage 0, and still
  // is not found under level 1, stage 3.
  EXPECT_FALSE(repo->GetChestData(1, 4, "WoodChest"));
  EXPECT_FALSE(repo->GetChestData(1, 3, "WoodChest (1)"));

  EXPECT_FALSE(Prefs::HasKey(ChestsRepository::WoodChestsDataKey))
      << "written only on focus loss or quit";
  tw.runtime().SetApplicationFocus(false);
  EXPECT_EQ(Prefs::GetString(ChestsRepository::WoodChestsDataKey), ToJson(repo->records()));

  repo->AddOrUpdateChestData(5, 5, {"Late", true, false});
  tw.Relaunch();  // quit saves
  ChestsRepository* again;
  {
    Construction c;
    again = CreateObject("Chests")->AddComponent<ChestsRepository>(engine::Prefs::Store());
  }
  ASSERT_TRUE(again->GetChestData(5, 5, "Late"));
  // Three pairs of level and stage were added over the first run: 2/0, 1/3 and 5/5. The last came
  // after the focus loss, so only the save at quit can have stored it.
  EXPECT_EQ(again->records().ChestsLevelsData.size(), 3u);
}

TEST(ChestsRepository, SecondCopyGoesAndUnreadableTextStartsEmpty) {
  TestWorld tw;
  // This is valid JSON with a text where the level number belongs; its only level is dropped,
  // which leaves the list empty.
  Prefs::SetString(ChestsRepository::WoodChestsDataKey,
                   R"({"ChestsLevelsData":[{"LevelNum":"x"}]})");
  SceneObject* first = CreateObject("A");
  SceneObject* second = CreateObject("B");
  {
    Construction c;
    first->AddComponent<ChestsRepository>(engine::Prefs::Store());
    second->AddComponent<ChestsRepository>(engine::Prefs::Store());
  }
  tw.Step();
  // The first copy keeps Instance, and the second takes its whole scene object with it, which is
  // why "B" can no longer be found.
  EXPECT_EQ(ChestsRepository::Instance.Get(), first->GetComponent<ChestsRepository>());
  EXPECT_TRUE(ChestsRepository::Instance->records().ChestsLevelsData.empty());
  EXPECT_EQ(World::Current().Find("B"), nullptr);
  // The samples fail at different depths, from text that does not parse to a wrong type under the
  // right key. FromJson answers with empty records and does not throw.
  for (const char* bad : {"", "not json", "[]", R"({"ChestsLevelsData":5})"})
    EXPECT_TRUE(FromJson(bad).ChestsLevelsData.empty()) << bad;
}

TEST(ChestsRepository, AnUnreadableRecordCostsOnlyItselfAndTheDamagedTextIsKeptAside) {
  TestWorld tw;
  // The second level's stage number is beyond int, the third chest's flag is a string.
  const std::string damaged =
      R"({"ChestsLevelsData":[{"LevelNum":1,"StageNum":0,"ChestsData":[{"Name":"A","IsOpened":true,"WithKey":false},)"
      R"({"Name":"B","IsOpened":"yes","WithKey":false}]},{"LevelNum":1,"StageNum":1e20,"ChestsData":[]},)"
      R"({"LevelNum":2,"StageNum":3,"ChestsData":[{"Name":"C","IsOpened":false,"WithKey":true}]}]})";
  Prefs::SetString(ChestsRepository::WoodChestsDataKey, damaged);
  auto* repo = CreateObject("Chests")->AddComponent<ChestsRepository>(engine::Prefs::Store());
  tw.Step();
  ASSERT_TRUE(repo->GetChestData(1, 0, "A"));
  EXPECT_TRUE(repo->GetChestData(1, 0, "A")->IsOpened);
  EXPECT_FALSE(repo->GetChestData(1, 0, "B"));
  ASSERT_TRUE(repo->GetChestData(2, 3, "C"));
  // Damage is cut out at the smallest unit: chest B goes but its level stays because of A, while
  // the level with stage 1e20 goes as a whole. That leaves 1/0 and 2/3.
  EXPECT_EQ(repo->records().ChestsLevelsData.size(), 2u);
  const std::string aside = std::string(ChestsRepository::WoodChestsDataKey) + ".damaged";
  EXPECT_EQ(Prefs::GetString(aside), damaged) << "kept before the game writes the records back";
  // This save replaces the text under the main key with the surviving records, so the copy set
  // aside is then the only place where the dropped ones can be found.
  repo->SaveChestsData();
  EXPECT_EQ(Prefs::GetString(aside), damaged);
  tw.Relaunch();
  EXPECT_EQ(Prefs::GetString(aside), damaged) << "and it was saved";
  // Two numbers are above the int range, -3e9 is below it, 2.5 has a fraction and the last is a
  // string. None is rounded, wrapped or converted; each raises the damage flag.
  for (const char* number : {"1e20", "-3e9", "2.5", "18446744073709551615", "\"1\""}) {
    bool hurt = false;
    FromJson(std::string(R"({"ChestsLevelsData":[{"LevelNum":)") + number +
                 R"(,"StageNum":0,"ChestsData":[]}]})",
             &hurt);
    EXPECT_TRUE(hurt) << number << " is not a level number";
  }
}

// An item with no behaviour of its own, so the chest's handling is all that is tested.
struct Probe : ChestItem {};

TEST(Chest, PutReplacesAndOpenHandsOutOnceFromLiveItemOrTemplateCopy) {
  TestWorld tw;
  Templates::Register("ProbeItem", [](SceneObject& root) { root.AddComponent<Probe>(); });
  SceneObject* chestObj = CreateObject("Chest");
  chestObj->transform().SetPosition({3, 1, 0});
  Chest* chest;
  Probe* live;
  {
    Construction c;
    chest = chestObj->AddComponent<Chest>();
    SceneObject* liveObj = CreateObject("Live", chestObj);
    live = liveObj->AddComponent<Probe>();
  }
  std::vector<ChestItem*> opened;
  chest->OnOpened.Add([&](Chest*, ChestItem* item) { opened.push_back(item); });

  chest->Put(live);
  // The replaced live item is only let go, not destroyed: it is put back in further down and
  // handed out then.
  chest->Put(Template{"ProbeItem"});  // the last item put in is the one given
  ChestItem* got = chest->Open();
  ASSERT_NE(got, nullptr);
  EXPECT_NE(got, live);
  EXPECT_EQ(got->gameObject().name(), "ProbeItem(Clone)");
  // The chest stands at y = 1 and the copy appears 0.4 above it.
  EXPECT_NEAR(got->transform().position().y, 1.4f, 1e-5f);
  EXPECT_EQ(chest->Open(), nullptr) << "an opened chest yields nothing";

  chest->Put(live);  // re-arms the chest
  EXPECT_FALSE(chest->IsOpened);
  EXPECT_EQ(chest->Open(), live);
  EXPECT_EQ(live->gameObject().transform().parent(), nullptr) << "detached, kept where it is";
  // Two entries for three calls to Open: the one that returned nullptr raised no event.
  EXPECT_EQ(opened, (std::vector<ChestItem*>{got, live}));

  Chest* empty;
  {
    Construction c;
    empty = CreateObject("Empty")->AddComponent<Chest>();
  }
  // The cast selects the overload for live items. Neither a null item nor a template name that is
  // not registered counts as content.
  empty->Put(static_cast<ChestItem*>(nullptr));
  empty->Put(Template{"NoSuchTemplate"});
  EXPECT_FALSE(empty->HasItem());
  EXPECT_EQ(empty->Open(), nullptr);
  Templates::Unregister("ProbeItem");
}

}  // namespace
