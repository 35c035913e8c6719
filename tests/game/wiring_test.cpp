// The level context bound by the composition root to the subsystems of the game: the
// calls reach their single instances with the right values.

#include <gtest/gtest.h>

#include "src/content/level_bindings.h"
#include "src/economy/player_profile.h"
#include "src/narrative/dialogue_data.h"
#include "src/stage/breakable.h"

#include "tests/game/level_fixture.h"

using namespace engine;
using namespace leveltest;

namespace {

struct WiringTest : LevelFlowTest {};

TEST_F(WiringTest, KeysOfThePlayerProfileOpenTheChestRoom) {
  LevelContext::Of().stores.Unbind();  // the profile's own count, not the recorder
  content::BindLevelContext();
  Play(1, 2);
  ASSERT_TRUE(Handler()->PlayerProfile);
  // The count is set on the profile itself and has to reach the completion check through the bound
  // context, where three keys open the chest room.
  Handler()->PlayerProfile->KeysCount(3);
  CompleteCurrentStage();
  EXPECT_EQ(rec.chestRoomOpened, 1);
}

TEST_F(WiringTest, DialogueEntriesComeFromTheDialogueData) {
  auto& dialogue = Narrative::DialogueDataController::GetInstance();
  Narrative::DialogueData data;
  // The position in this list is the entry number passed to the arrival. Stages are counted from
  // one here, so `Play(2, 0)` finds entry 2 and `Play(2, 7)` finds entry 3, while `Play(2, 3)` has
  // no entry and starts nothing.
  data.StagesDialogueData = {{.Level = 1, .Stage = 1},
                             {.Level = 1, .Stage = 8},
                             {.Level = 2, .Stage = 1},
                             {.Level = 2, .Stage = 8}};
  dialogue.SetData(data);
  std::vector<int> started;
  // The real dialogue data, with the arrival itself recorded.
  struct RecordedArrivals final : IStageDialogues {
    IStageDialogues* real = nullptr;
    std::vector<int>* started = nullptr;
    int StageDialogueCount() const override { return real->StageDialogueCount(); }
    int FindStageDialogue(int level, int stage) const override {
      return real->FindStageDialogue(level, stage);
    }
    void StartBossArrival(BaseLevel&, int entry) override { started->push_back(entry); }
  } arrivals;
  // `arrivals` keeps only a raw pointer to this object, so it must stay alive while the levels are
  // played.
  std::unique_ptr<IStageDialogues> shipped = content::MakeStageDialogues();
  arrivals.real = shipped.get();
  arrivals.started = &started;
  LevelContext::Of().dialogues.Bind(arrivals);
  Play(2, 0);
  Play(2, 7);
  Play(2, 3);
  EXPECT_EQ(started, (std::vector<int>{2, 3}));
  // The controller is a single shared instance that outlives the test, so its data is emptied for
  // the tests that follow.
  dialogue.SetData({});
}

TEST_F(WiringTest, StageCollectsTheBreakablesPresentWhenItIsCreated) {
  Templates::Register("Location 50", [](SceneObject& root) {
    // The stage component is added before the window and the door exist, yet both must be counted.
    // Collection therefore has to wait until the whole template is built, not run as the component
    // is added.
    root.AddComponent<Stage>();
    CreateObject("Window", &root)->AddComponent<Game::Glass>();
    CreateObject("Door", &root)->AddComponent<Game::Door>();
  });
  OpenLevel(1);
  Level()->stages = {Template{"Location 50"}};
  Level()->StartGame();
  ASSERT_NE(CurrentStage(), nullptr);
  EXPECT_EQ(CurrentStage()->Breakables.size(), 2u);
}

}  // namespace
