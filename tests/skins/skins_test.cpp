/*
 * Checks the skin data without any panels: how stored records are laid over a catalogue, which
 * skin a stage unlocks next, which skins are owned and worn, and how faulty catalogues are
 * refused. The repository and service tests start a TestWorld first and then build a repository
 * from a small catalogue, because both read and write the settings of the running world. Text that
 * has to be loaded is stored before the repository is created. The repository keeps its records
 * under one key, while the service keeps the owned list and the worn skins under others.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/content.h"
#include "engine/platform/save_queue.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/skins/skin_repository.h"
#include "src/skins/skin_service.h"

using namespace engine;
using namespace Skins;

namespace {

// Heroes D1 (default), H2, H3, H4; weapons D2 (default), W2, W3. Level 1 has its own
// unlock entries; level 2 has none and falls back to SkinStage1/SkinStage2.
SkinCatalogue MakeCatalogue() {
  SkinCatalogue c;
  int id = 1;
  // AB is there for the owned-list test, which asks for the shorter name A.
  for (const char* n : {"D1", "H2", "H3", "H4", "AB"}) {
    auto s = std::make_unique<CharacterSkin>();
    s->Id = id++;
    s->Name = n;
    c.characterSkins.push_back(std::move(s));
  }
  for (const char* n : {"D2", "W2", "W3"}) {
    auto s = std::make_unique<WeaponSkin>();
    s->Id = id++;
    s->Name = n;
    c.weaponSkins.push_back(std::move(s));
  }
  // The weapon comes first on purpose: the owned list keeps this order, while the worn hero has to
  // be picked by type and not by position.
  c.defaultSkins = {"D2", "D1"};
  c.skinsOpenInfo = {{1, 2, "H2"}, {1, 5, "W2"}, {3, 4, "H3"}, {3, 7, "W3"}};
  c.SkinStage1 = 3;
  c.SkinStage2 = 6;
  return c;
}

SkinRepository* MakeRepository() {
  // The catalogue is set while the Construction object is still alive, so the repository is
  // already filled when this function returns.
  Construction k;
  auto* repo = CreateObject("Skins")->AddComponent<SkinRepository>(engine::Prefs::Store());
  repo->SetCatalogue(MakeCatalogue());
  return repo;
}

TEST(SkinRepository, StoredRecordsOverlayTheCatalogueAndSaveAtOnce) {
  TestWorld tw;
  Prefs::SetString(SkinRepository::SkinsDataKey,
                   R"({"Skins":[{"Name":"Gone","Available":true,"Skipped":false,"AdsViewCount":9},)"
                   R"({"Name":"W2","Available":false,"Skipped":true,"AdsViewCount":2}]})");
  SkinRepository* repo = MakeRepository();
  // Five heroes and three weapons. The stored record for Gone matches no catalogue skin and adds
  // none.
  ASSERT_EQ(repo->Skins().size(), 8u);
  EXPECT_EQ(repo->Skins()[0]->Name, "D1");
  EXPECT_EQ(repo->Skins()[5]->Name, "D2") << "hero skins first, then weapons";
  Skin* w2 = repo->FindSkin("W2");
  EXPECT_TRUE(w2->Skipped);
  EXPECT_EQ(w2->CurrentViewCount, 2);

  Skin* h3 = repo->FindSkin("H3");
  h3->CurrentViewCount = 1;  // changed but never recorded: not stored
  Skin* h2 = repo->FindSkin("H2");
  h2->Available = true;
  repo->AddOrUpdateSkinData(*h2);
  // Existing records keep their places and a new one goes to the end. H3 is absent because its
  // change was never passed to AddOrUpdateSkinData.
  EXPECT_EQ(Prefs::GetString(SkinRepository::SkinsDataKey),
            R"({"Skins":[{"Name":"Gone","Available":true,"Skipped":false,"AdsViewCount":9},)"
            R"({"Name":"W2","Available":false,"Skipped":true,"AdsViewCount":2},)"
            R"({"Name":"H2","Available":true,"Skipped":false,"AdsViewCount":0}]})")
      << "records a crash cannot lose, unknown names kept, compact and ordered";

  // After the restart a new repository is built, so H2's unlock can come only from the stored
  // text.
  tw.Relaunch();
  SkinRepository* again = MakeRepository();
  EXPECT_TRUE(again->FindSkin("H2")->Available);
  EXPECT_EQ(again->FindSkin("H3")->CurrentViewCount, 0);

  // Text cut short and a record of the wrong type both give an empty list and no exception.
  for (const char* bad : {"", "{", R"({"Skins":[{"Name":1}]})"})
    EXPECT_TRUE(FromJson(bad).Skins.empty()) << bad;
}

TEST(SkinRepository, AnUnreadableRecordCostsOnlyItselfAndTheDamagedTextIsKeptAside) {
  TestWorld tw;
  // The text is valid JSON, but 1e20 is too large even for a 64-bit integer, so the fault lies in
  // one record and not in the document.
  const std::string damaged =
      R"({"Skins":[{"Name":"H2","Available":true,"Skipped":false,"AdsViewCount":1e20},)"
      R"({"Name":"W2","Available":true,"Skipped":true,"AdsViewCount":2}]})";
  Prefs::SetString(SkinRepository::SkinsDataKey, damaged);
  SkinRepository* repo = MakeRepository();
  EXPECT_TRUE(repo->FindSkin("W2")->Available) << "the readable record is kept";
  // The whole record is dropped, including its readable Available flag.
  EXPECT_FALSE(repo->FindSkin("H2")->Available);
  EXPECT_EQ(Prefs::GetString(std::string(SkinRepository::SkinsDataKey) + ".damaged"), damaged);
}

TEST(SkinRepository, UnlockOrderForLevelsWithAndWithoutEntries) {
  TestWorld tw;
  SkinRepository* repo = MakeRepository();
  auto name = [](Skin* s) { return s ? s->Name : std::string("-"); };

  // Stage icons.
  EXPECT_EQ(name(repo->GetSkinForOpen(1, 2)), "H2");
  EXPECT_EQ(name(repo->GetSkinForOpen(1, 3)), "-");
  EXPECT_EQ(name(repo->GetSkinForOpen(2, 3)), "H2") << "no entries: the first openable skin";
  EXPECT_EQ(name(repo->GetSkinForOpen(2, 6)), "H2");
  EXPECT_EQ(name(repo->GetSkinForOpen(2, 4)), "-");
  repo->FindSkin("H2")->Available = true;
  EXPECT_EQ(name(repo->GetSkinForOpen(1, 2)), "H2") << "still marked when already available";
  // For a level with entries it is Skipped that removes the mark; Available alone did not.
  repo->FindSkin("H2")->Skipped = true;
  EXPECT_EQ(name(repo->GetSkinForOpen(1, 2)), "-");

  struct Case {
    int level, stage;
    std::string skin;
    int skinStage, prev;
  };
  // H2 is now unlocked and skipped: level 1's first entry hands on to later skins.
  const Case cases[] = {
      {1, 1, "W2", 2, 0},  // entry at stage 2 is H2 (gone): the walk finds W2, stage stays 2
      {1, 3, "W2", 5, 2}, {1, 6, "W2", 6, 2},  // no entry at or above: falls back, first openable
      {1, 7, "W2", 3, 2},                      // above both fallback stages
      {2, 1, "W2", 3, 0}, {2, 4, "W2", 6, 3}, {2, 7, "W2", 3, 0}, {3, 5, "W3", 7, 4},
  };
  // Level 2 uses the fallback stages 3 and 6: stage 1 aims at 3 with 0 behind it, stage 4 at 6
  // with 3 behind it, and stage 7, past both, aims at 3 again. The walk follows skinsOpenInfo and
  // not the catalogue, which is why it offers W2 although H3 is also locked and comes earlier
  // among the skins.
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so a call that leaves it unset fails.
    int skinStage = -1;
    EXPECT_EQ(name(repo->GetNextSkinForOpen(c.level, c.stage, skinStage)), c.skin)
        << c.level << "/" << c.stage;
    EXPECT_EQ(skinStage, c.skinStage) << c.level << "/" << c.stage;
    EXPECT_EQ(repo->GetPrevSkinStage(c.level, c.stage), c.prev) << c.level << "/" << c.stage;
  }

  for (Skin* s : repo->Skins()) s->Available = true;
  int skinStage = -1;
  // With nothing left to unlock the skin is null, yet the target stage is still filled in.
  EXPECT_EQ(repo->GetNextSkinForOpen(2, 4, skinStage), nullptr);
  EXPECT_EQ(skinStage, 6);
  EXPECT_EQ(repo->GetSkinForOpen(2, 3), nullptr);
}

TEST(SkinRepository, SecondCopyDestroysItself) {
  TestWorld tw;
  SkinRepository* first = MakeRepository();
  MakeRepository();
  // The check waits one frame, so that the second copy's removal has taken effect before the
  // objects are counted.
  tw.Step();
  EXPECT_EQ(SkinRepository::Instance.Get(), first);
  EXPECT_EQ(World::Current().FindObjectsOfType<SkinRepository>().size(), 1u);
}

TEST(PlayerSkinService, OwnedListIsCommaTerminatedAndComparedWhole) {
  TestWorld tw;
  SkinRepository* repo = MakeRepository();
  PlayerSkinService service(*repo);
  EXPECT_FALSE(Prefs::HasKey(PlayerSkinService::SkinsKey))
      << "defaults read as owned; nothing written";
  EXPECT_EQ(service.GetSkinsInProfileString(), "D2,D1,");

  std::vector<std::string> added;
  service.OnSkinAdded().Add([&](Skin* s) { added.push_back(s->Name); });
  // Covers both overloads. AB is added once, then refused as a duplicate, and D1 is already owned
  // by default, so the listener hears one name. The first real addition writes the defaults out
  // along with it.
  service.AddSkinInProfile(repo->FindSkin("AB"));
  service.AddSkinInProfile("AB");
  service.AddSkinInProfile("D1");
  EXPECT_EQ(Prefs::GetString(PlayerSkinService::SkinsKey), "D2,D1,AB,");
  EXPECT_EQ(added, std::vector<std::string>{"AB"});
  EXPECT_FALSE(service.IsSkinInProfile("A")) << "a piece of a longer name is not owned";
  EXPECT_FALSE(service.IsSkinInProfile(""));
  // Splitting at commas leaves an empty piece after the last one, so three owned skins give four
  // entries and an amount of 4.
  EXPECT_EQ(service.GetBoughtSkins(), (std::vector<std::string>{"D2", "D1", "AB", ""}));
  EXPECT_EQ(service.GetSkinsInProfileAmount(), 4);

  service.RemoveSkin("D1");
  EXPECT_EQ(service.GetSkinsInProfileString(), "D2,AB,");
  // The older service sees the repair made by the new one's constructor, so the list is read from
  // the settings and not from a copy in each service.
  PlayerSkinService recreated(*repo);  // a missing default skin is appended again
  EXPECT_EQ(service.GetSkinsInProfileString(), "D2,AB,D1,");
}

TEST(PlayerSkinService, WornSkinsDefaultStoreOnChangeAndFallBack) {
  TestWorld tw;
  SkinRepository* repo = MakeRepository();
  PlayerSkinService service(*repo);
  EXPECT_EQ(service.CurrentCharacterSkin()->Name, "D1") << "first hero skin among the defaults";
  EXPECT_EQ(service.CurrentWeaponSkin()->Name, "D2");

  int heroChanges = 0;
  service.OnCurrentCharacterSkinChanged().Add([&](CharacterSkin*) { ++heroChanges; });
  service.CurrentCharacterSkin(repo->FindCharacterSkin("D1"));
  EXPECT_FALSE(Prefs::HasKey(PlayerSkinService::CurrentCharacterSkinKey))
      << "the worn skin again: nothing";
  service.CurrentCharacterSkin(repo->FindCharacterSkin("H3"));
  service.CurrentCharacterSkin(repo->FindCharacterSkin("H3"));
  EXPECT_EQ(heroChanges, 1);
  // The change may still be waiting in the save queue; without the flush, a second store opened on
  // the file could miss it.
  tw.runtime().saves().Flush();
  EXPECT_EQ(SettingsStore(tw.dataDir() / "settings.sqlite").GetString("CurrChSkin"), "H3");
  EXPECT_FALSE(service.IsSkinInProfile("H3")) << "wearing does not add to the owned list";

  // A stored name that the catalogue does not know is replaced by the default when it is read.
  Prefs::SetString(PlayerSkinService::CurrentWeaponSkinKey, "NoSuchBlade");
  EXPECT_EQ(service.CurrentWeaponSkin()->Name, "D2");

  // The mock remembers a worn skin but has no owned list, so adding to it throws.
  MockSkinService mock;
  mock.CurrentWeaponSkin(repo->FindWeaponSkin("W3"));
  EXPECT_EQ(mock.CurrentWeaponSkin()->Name, "W3");
  EXPECT_THROW(mock.AddSkinInProfile("W3"), std::logic_error);
}

}  // namespace

namespace {

TEST(SkinCatalogue, ShippedCatalogueLoadsAndBrokenOnesNameTheirFault) {
  SkinCatalogue shipped = LoadShippedSkinCatalogue();
  // Lower bounds, so the shipped catalogue can grow without changing the test.
  EXPECT_GE(shipped.characterSkins.size(), 8u);
  EXPECT_GE(shipped.weaponSkins.size(), 8u);
  EXPECT_LT(shipped.SkinStage1, shipped.SkinStage2);

  // Two valid skins and a trailing comma, ready for the part that holds the fault. The braces are
  // added when the text is parsed.
  const std::string base = R"("heroes":[{"id":1,"name":"A"}],"weapons":[{"id":2,"name":"B"}],)";
  const struct {
    std::string body;
    std::string error;
  } broken[] = {
      {base + R"("defaultSkins":["A","C"],"skinStage1":1,"skinStage2":2)",
       "t.json: $.defaultSkins[1]: unknown skin \"C\""},
      {base +
           R"("defaultSkins":[],"unlockOrder":[{"level":1,"stage":2,"skin":"A"},{"level":1,"stage":2,"skin":"B"}],"skinStage1":1,"skinStage2":2)",
       "t.json: $.unlockOrder[1]: two entries for level 1 stage 2"},
      {base + R"("defaultSkins":[],"skinStage1":2,"skinStage2":2)",
       "t.json: $.skinStage2: skinStage1 must be below skinStage2"},
      {R"("heroes":[{"id":1,"name":"A"},{"id":3,"name":"A"}],"weapons":[{"id":2,"name":"B"}],"defaultSkins":[],"skinStage1":1,"skinStage2":2)",
       "t.json: $.heroes[1].name: skin name \"A\" is used twice"},
      {R"("heroes":[{"id":1,"name":"A,B"}],"weapons":[{"id":2,"name":"B"}],"defaultSkins":[],"skinStage1":1,"skinStage2":2)",
       "t.json: $.heroes[0].name: a skin name cannot hold a comma"},
  };
  for (const auto& b : broken) {
    // The name is just the prefix expected in the messages; the text comes from memory.
    auto doc = engine::ContentDocument::Parse("{" + b.body + "}", "t.json");
    try {
      LoadSkinCatalogue(doc.Root());
      // Reached when the loader accepts a faulty catalogue. It records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << "accepted: " << b.body;
    } catch (const engine::ContentError& e) {
      // The whole message is compared, so the path to the faulty element, such as
      // $.defaultSkins[1], is part of what the loader must keep.
      EXPECT_EQ(std::string(e.what()), b.error);
    }
  }
}

}  // namespace
