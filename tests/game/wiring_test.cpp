// The level flow's hooks wired to the subsystems of the build: the calls reach their
// single instances with the right values.

#include <gtest/gtest.h>

#include "src/game/flow_wiring.h"
#include "tests/game/level_fixture.h"

#if DR_HAS_GAME_ECONOMY
#include "src/economy/player_profile.h"
#endif
#if DR_HAS_GAME_NARRATIVE
#include "src/narrative/dialogue_data.h"
#endif
#if DR_HAS_GAME_ENEMIES
#include "src/enemies/breakable.h"
#endif

using namespace engine;
using namespace leveltest;

namespace {

struct WiringTest : LevelFlowTest {};

#if DR_HAS_GAME_ECONOMY
TEST_F(WiringTest, KeysOfThePlayerProfileOpenTheChestRoom) {
  FlowHooks().economy.KeysCount.Disconnect();  // the profile's own count, not the recorder
  ConnectFlowHooks(FlowHooks());
  Play(1, 2);
  ASSERT_TRUE(Handler()->PlayerProfile);
  Handler()->PlayerProfile->KeysCount(3);
  CompleteCurrentStage();
  EXPECT_EQ(rec.chestRoomOpened, 1);
}
#endif

#if DR_HAS_GAME_NARRATIVE
TEST_F(WiringTest, DialogueEntriesComeFromTheDialogueData) {
  auto& dialogue = Narrative::DialogueDataController::GetInstance();
  Narrative::DialogueData data;
  data.StagesDialogueData = {
      {.Level = 1, .Stage = 1}, {.Level = 1, .Stage = 8}, {.Level = 2, .Stage = 1}, {.Level = 2, .Stage = 8}};
  dialogue.SetData(data);
  std::vector<int> started;
  FlowHooks().narrative.StartBossArrival.Connect([&](BaseLevel&, int entry) { started.push_back(entry); });
  ConnectFlowHooks(FlowHooks());
  Play(2, 0);
  Play(2, 7);
  Play(2, 3);
  EXPECT_EQ(started, (std::vector<int>{2, 3}));
  dialogue.SetData({});
}
#endif

#if DR_HAS_GAME_ENEMIES
TEST_F(WiringTest, StageCollectsTheBreakablesPresentWhenItIsCreated) {
  Templates::Register("Location 50", [](SceneObject& root) {
    root.AddComponent<Stage>();
    CreateObject("Window", &root)->AddComponent<Game::Glass>();
    CreateObject("Door", &root)->AddComponent<Game::Door>();
  });
  ConnectFlowHooks(FlowHooks());
  OpenLevel(1);
  Level()->stages = {Template{"Location 50"}};
  Level()->StartGame();
  ASSERT_NE(CurrentStage(), nullptr);
  EXPECT_EQ(CurrentStage()->Breakables.size(), 2u);
}
#endif

}  // namespace
