/*
 * Plays the hiding and finding of keys and hearts in a stage's wooden chests with the real game
 * components. The fixture links handler, level, player, records and chest controller; MakeStage
 * then adds a stage with its chests and initialises it, and half a second of game time later the
 * controller puts the key template into one chest. Breaking a chest hands out its item and writes
 * its record, and the tests read the key count, the heart counters and the records. Time moves
 * only when the test world is stepped, so a test that needs the key chest first steps past that
 * half second.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/physics_types.h"
#include "engine/platform/save_queue.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/content/level_bindings.h"
#include "src/economy/chest_items.h"
#include "src/economy/chests_repository.h"
#include "src/economy/hearts.h"
#include "src/economy/key.h"
#include "src/economy/player_profile.h"
#include "src/economy/stage_chest_controller.h"
#include "src/economy/wood_chest.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/game/level_controll.h"
#include "src/player/player.h"
#include "src/stage/event_game.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"

using namespace engine;
using namespace Game::Chests;

namespace {

// A level scene cut down to what the chests touch: game handler, level controller, player,
// chest controller, chest records, and a stage with `chestCount` wooden chests.
class StageChestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The event is static and outlives a test world, so a handler left on it would be called for
    // objects that are gone.
    EventManager::OnStageInited.Clear();
    tw = std::make_unique<TestWorld>();
    content::BindLevelContext();
    Templates::Register("KeyItem", [](SceneObject& root) {
      auto* item = root.AddComponent<KeyChestItem>();
      // The item's link to its pickup is set by hand here. The key sits on a child object, while
      // the heart's pickup below shares the item's root.
      item->Key = CreateObject("Key", &root)->AddComponent<::Key>();
    });
    Templates::Register("HeartItem", [](SceneObject& root) {
      auto* item = root.AddComponent<HeartChestItem>();
      item->HeartPickup = root.AddComponent<::HeartPickup>();
    });
    Construction c;
    game = CreateObject("GameHandler")->AddComponent<GameHandler>();
    level = CreateObject("Level")->AddComponent<LevelControll>();
    player = CreateObject("Player")->AddComponent<::Player>();
    // The tests count on this value: health 3 is full, and 1 or 2 is hurt.
    player->MaxHealth = 3;
    game->levelControll = level;
    game->Player = player;
    level->player = player;
    CreateObject("Records")->AddComponent<ChestsRepository>(engine::Prefs::Store());
    controller = CreateObject("Chests")->AddComponent<StageChestController>();
    controller->KeyChestItemTemplate = {"KeyItem"};
    controller->HeartChestItemTemplate = {"HeartItem"};
  }

  void TearDown() override {
    // The world goes first, while the templates and the event its objects use are still in place.
    tw.reset();
    Templates::Unregister("KeyItem");
    Templates::Unregister("HeartItem");
    EventManager::OnStageInited.Clear();
  }

  // Pointers to chests of the previous stage are dead after this call, because their stage is
  // destroyed and the list is refilled.
  void MakeStage(int chestCount) {
    if (stage) {  // the previous stage is unloaded first, as the level does
      Destroy(&stage->gameObject());
      tw->Step();
    }
    {
      Construction c;
      stage = CreateObject("Location 1")->AddComponent<Stage>();
      chests.clear();
      for (int i = 0; i < chestCount; ++i) {
        // A count of 3 gives "WoodChest", "WoodChest (1)" and "WoodChest (2)". Chest records are
        // looked up by these names, so they must differ within a stage.
        SceneObject* o = CreateObject(
            i == 0 ? "WoodChest" : "WoodChest (" + std::to_string(i) + ")", &stage->gameObject());
        o->transform().SetPosition({float(i) * 2, 0, 0});
        chests.push_back(o->AddComponent<WoodChest>());
      }
    }
    stage->InitStage(player);
  }

  // Recognises the chest by the template hidden in it, and gives nullptr until the controller has
  // placed the key.
  WoodChest* KeyChest() const {
    for (WoodChest* c : chests)
      if (c->ItemTemplate().name == "KeyItem") return c;
    return nullptr;
  }
  int Keys() const { return game->PlayerProfile->KeysCount(); }

  std::unique_ptr<TestWorld> tw;
  GameHandler* game = nullptr;
  LevelControll* level = nullptr;
  ::Player* player = nullptr;
  StageChestController* controller = nullptr;
  Stage* stage = nullptr;
  std::vector<WoodChest*> chests;
};

TEST_F(StageChestsTest, KeyIsHiddenHalfASecondInAndSmashingItsChestGivesIt) {
  MakeStage(3);
  tw->StepSeconds(0.4);
  EXPECT_EQ(KeyChest(), nullptr) << "not before half a second of game time";
  chests[0]->Break();  // smashed early: an empty chest, no key
  // 0.4 s and 0.2 s make 0.6 s, just past the moment of hiding.
  tw->StepSeconds(0.2);
  WoodChest* keyChest = KeyChest();
  ASSERT_NE(keyChest, nullptr);
  EXPECT_NE(keyChest, chests[0]) << "a chest smashed early never gets the key";
  EXPECT_EQ(Keys(), 0);

  keyChest->Break();
  EXPECT_EQ(Keys(), 1);
  auto record = ChestsRepository::Instance->GetChestData(level->GetNumLevel(), 0,
                                                         keyChest->gameObject().name());
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->WithKey);
  // The chest smashed early left a record too, without a key.
  EXPECT_FALSE(
      ChestsRepository::Instance->GetChestData(level->GetNumLevel(), 0, "WoodChest")->WithKey);

  // Three keys held: the key still vanishes, the count stays.
  game->PlayerProfile->KeysCount(3);
  MakeStage(2);
  tw->StepSeconds(0.6);
  WoodChest* second = KeyChest();
  ASSERT_NE(second, nullptr);
  second->Break();
  EXPECT_EQ(Keys(), 3);
  tw->StepSeconds(2.1);
  EXPECT_TRUE(FindObjectsOfType<::Key>().empty()) << "the vanished key is removed";

  MakeStage(0);  // a stage without chests gets no key and raises nothing
  tw->StepSeconds(0.6);
}

TEST_F(StageChestsTest, HurtNinjaFindsHeartsUpToTheStageAndLevelLimits) {
  // In each list entry the stage number comes first and its heart limit second: stage 0 allows 2
  // and stage 1 allows 5, while the level as a whole allows 3.
  controller->HeartsSettings = {.HeartsAmountOnLevel = 3,
                                .HeartsOnStageList = {{0, 2, 1.0f}, {1, 5, 1.0f}}};
  player->SetHealth(1);
  MakeStage(5);
  tw->StepSeconds(0.6);
  WoodChest* keyChest = KeyChest();
  keyChest->Break();
  EXPECT_EQ(controller->DroppedHeartsAmount(), 0) << "the key chest never yields a heart";
  int hearts = 0;
  for (WoodChest* c : chests) {
    if (c == keyChest) continue;
    c->Break();
    // The cast gives null for a chest that held nothing as well as for another kind of item, so
    // only hearts are counted.
    if (dynamic_cast<HeartChestItem*>(c->Item())) ++hearts;
  }
  EXPECT_EQ(hearts, 2) << "the stage's limit";
  EXPECT_EQ(controller->droppedHeartsAmountOnStage(), 2);

  level->CurrStageNumber = 1;
  MakeStage(4);
  tw->StepSeconds(0.6);
  for (WoodChest* c : chests)
    if (c != KeyChest()) c->Break();
  // The first stage used 2 of the level's 3. Stage 1 would allow 5 and three chests are broken,
  // yet only one more heart appears.
  EXPECT_EQ(controller->DroppedHeartsAmount(), 3) << "the level's limit";

  level->LevelComplete(false);
  EXPECT_EQ(controller->DroppedHeartsAmount(), 0);
  tw->runtime().saves().Flush();
  // The default of -1 tells a stored zero from a missing key: the reset must be written, not just
  // made in memory.
  EXPECT_EQ(SettingsStore(tw->dataDir() / "settings.sqlite")
                .GetInt(StageChestController::DroppedHeartsAmountKey, -1),
            0);

  player->SetHealth(player->MaxHealth);
  // Stage 1 is still current and the level's counter is back at 0, so neither limit stands in the
  // way; full health alone keeps the hearts back.
  MakeStage(3);
  for (WoodChest* c : chests) c->Break();
  EXPECT_EQ(controller->DroppedHeartsAmount(), 0) << "a full-health ninja never gets a chest heart";
}

TEST_F(StageChestsTest, HeartPickupHealsOnlyAHurtPlayerAndNeverAboveTheMaximum) {
  SceneObject* obj;
  HeartPickup* pickup;
  {
    Construction c;
    obj = CreateObject("Heart");
    pickup = obj->AddComponent<HeartPickup>();
    pickup->HeartAmount = 2;
  }
  player->gameObject().SetTag("Player");
  // The trigger events are built by hand and passed straight to the pickup, so no physics step is
  // needed.
  TriggerEvent byPlayer;
  byPlayer.gameObject = &player->gameObject();
  SceneObject* stranger = CreateObject("Crate");
  TriggerEvent byStranger;
  byStranger.gameObject = stranger;

  player->SetHealth(3);
  pickup->OnTriggerEnter(byPlayer);
  EXPECT_EQ(player->PickHP, 0) << "at full health it stays for later";
  player->SetHealth(2);
  pickup->OnTriggerEnter(byStranger);
  EXPECT_EQ(player->Health(), 2);
  pickup->OnTriggerEnter(byPlayer);
  // 2 health and a heart worth 2 would make 4; the maximum of 3 cuts it.
  EXPECT_EQ(player->Health(), 3) << "capped at the maximum";
  EXPECT_EQ(player->PickHP, 1);
}

TEST_F(StageChestsTest, ChestItemsAreClearedBetweenStages) {
  MakeStage(2);
  tw->StepSeconds(0.6);
  KeyChest()->Break();
  tw->Step();
  ASSERT_FALSE(FindObjectsOfType<ChestItem>().empty());
  LevelContext::Of().stores->DestroyChestItems();
  tw->Step();
  EXPECT_TRUE(FindObjectsOfType<ChestItem>().empty());
  // Only the items went. Both chests are still found through their interface, the smashed one
  // included.
  EXPECT_EQ(FindObjectsOfType<IStageChest>().size(), 2u) << "what a stage collects as its chests";
}

}  // namespace
