// A level played through its stages: placing stage copies, completing them, the timed
// completion events and what they load next.

#include <gtest/gtest.h>

#include "engine/platform/settings_store.h"

#include "tests/game/level_fixture.h"

using namespace engine;
using namespace leveltest;

namespace {

// The fixture base supplies the level, the recorder `rec`, the event log and the test world.
// Stages are counted from zero in `Play`, the save and `CurrStageNumber`, so a level's eight
// stages run from 0 to 7.
struct StageFlowTest : LevelFlowTest {};

TEST_F(StageFlowTest, StartGamePlacesTheSavedStageAtTheStartElevator) {
  Play(1, 3);
  ASSERT_NE(CurrentStage(), nullptr);
  EXPECT_EQ(CurrentStage()->gameObject().name(), StageTemplateName(3) + "(Clone)");
  EXPECT_EQ(Level()->CurrStageNumber, 3);
  EXPECT_EQ(ThePlayer()->transform().position(), Vec3(-5, 0, 0));
  EXPECT_FALSE(CurrentStage()->gameObject().Find("StarBlink")->activeSelf())
      << "the star blink shows only in its own colour scheme";
  EXPECT_EQ(eventLog.front(), "load");
}

TEST_F(StageFlowTest, StageCompletesOnceWhenThePlayerStaysAtTheEnd) {
  Play(1, 2);
  int completions = 0;
  CurrentStage()->StageComplete.Add([&](bool) { ++completions; });
  // The end stands at x = 5, so this places the player 0.01 units beyond the completion distance.
  ThePlayer()->transform().SetPosition({5 - Stage::kCompletionDistance - 0.01f, 0, 0});
  tw->Step(3);
  EXPECT_EQ(completions, 0) << "just outside reach";
  ReachEnd();
  // Thirty frames are half a second, less than the wait before the next stage. The player is
  // therefore still standing at the end of the same stage, where a check without a guard would
  // complete it again on each frame.
  tw->Step(30);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Level()->CurrStageNumber, 3);
  EXPECT_EQ(Saved(), (GameFile{1, 3}));
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.reports[0].result, "win");
  // Reports count stages from one: the completed stage of index 2 is reported as 3.
  EXPECT_EQ(rec.reports[0].numStage, 3);
  EXPECT_EQ(rec.reports[0].location, 13) << "from the template \"Location 13\" of stage index 2";
  EXPECT_EQ(rec.interstitials, (std::vector<std::string>{"StageComplete"}));
}

TEST_F(StageFlowTest, LastStageCompletesOnlyAfterTheBossDies) {
  Play(1, 7);
  ASSERT_TRUE(Level()->Boss);
  EXPECT_EQ(Level()->Boss->parent(), &CurrentStage()->gameObject())
      << "the boss leaves with its stage";
  EXPECT_EQ(Level()->Boss->transform().position(), Vec3(2, 0, 0));
  EXPECT_NEAR(Level()->Boss->transform().eulerAngles().y, 270, 1e-3) << "the template's rotation";
  int levelDone = 0;
  Level()->LevelComplete.Add([&](bool) { ++levelDone; });
  // The player arrives while the boss is alive and stays there, so the later kill alone must
  // complete the level on the next step, without a second arrival.
  ReachEnd();
  tw->Step(20);
  EXPECT_EQ(levelDone, 0);
  EXPECT_EQ(Level()->CurrStageNumber, 7);
  KillBoss();
  tw->Step();
  EXPECT_EQ(levelDone, 1);
  EXPECT_EQ(Saved(), (GameFile{2, 0}));
  EXPECT_EQ(BaseLevel::GetPrevLevelBosses(), (std::vector<std::string>{"BossD"}));
}

TEST_F(StageFlowTest, LosingOnTheBossStageTakesTheBossAlongWithTheStage) {
  Play(1, 7);
  // A `Ref` tests false once its object is gone, so it can still be asked about the boss after the
  // stage that owned it is removed.
  Ref<SceneObject> boss = Level()->Boss;
  Die();
  tw->StepSeconds(2.1);
  ASSERT_EQ(rec.closeListeners.size(), 1u);
  rec.closeListeners[0]();  // lose: the level starts over
  tw->Step();
  EXPECT_FALSE(boss) << "reaped with its stage";
  CompleteCurrentStage();
  EXPECT_EQ(Level()->CurrStageNumber, 1) << "the first stage completes without any boss";
}

TEST_F(StageFlowTest, StageFinishSavesBeforeItsSubscribersRun) {
  Play(3, 6);
  // Each handler copies the save as it stands when the handler is called. If the event fired
  // before the save, `seenStage` would hold {3, 6} instead of {3, 7}.
  GameFile seenStage, seenLevel;
  Level()->StageComplete.Add([&](bool) { seenStage = Saved(); });
  Level()->LevelComplete.Add([&](bool) { seenLevel = Saved(); });
  Level()->StageFinish(false);
  EXPECT_EQ(seenStage, (GameFile{3, 7}));
  // The first call moved the level from stage 6 to its last stage, 7, so this second call finishes
  // the level and saves the start of level 4.
  Level()->StageFinish(false);
  EXPECT_EQ(seenLevel, (GameFile{4, 0}));
  EXPECT_EQ(BaseLevel::PrevStageLevelIdx(), 2);
}

TEST_F(StageFlowTest, FirstStageLeadsToTheNextStageOnceWithoutBannerOrWinSound) {
  Play(1, 0);
  // The subscription follows `Play`, so the load of the opening stage is not counted.
  int loads = 0;
  Level()->Load.Add([&] { ++loads; });
  CompleteCurrentStage();
  EXPECT_EQ(rec.winSounds, 0);
  // The two waits close in on the 1.5 s delay from both sides: nothing at 1.4 s, exactly one load
  // by 1.6 s.
  tw->StepSeconds(1.4);
  EXPECT_EQ(loads, 0);
  tw->StepSeconds(0.2);
  ASSERT_EQ(loads, 1) << "the next stage arrives 1.5 s after the first is done";
  // Keeping the stage itself, not just its name, lets the later check tell a stage that stayed
  // from a fresh copy of the same template.
  Ref<Stage> entered = CurrentStage();
  EXPECT_EQ(entered->gameObject().name(), StageTemplateName(1) + "(Clone)");
  tw->StepSeconds(2);
  EXPECT_EQ(loads, 1) << "the end of the completion event does not load it again";
  EXPECT_EQ(CurrentStage(), entered.Get());
  EXPECT_TRUE(Handler()->EventHandler().events().empty());
}

TEST_F(StageFlowTest, LaterStageWaitsTwoRealSecondsEvenInSlowMotion) {
  Play(1, 2);
  int loads = 0;
  Level()->Load.Add([&] { ++loads; });
  CompleteCurrentStage();
  EXPECT_EQ(rec.winSounds, 1);
  tw->Step();
  // At this scale 1.9 real seconds are only 0.095 s of game time, and the full 2.1 s only 0.105 s.
  // A wait counted in game time would still be running at the last check, so the load proves that
  // the event uses real time.
  Time::SetTimeScale(0.05f);  // slowed after the event started
  tw->StepSeconds(1.9);
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(Handler()->EventHandler().events().size(), 1u);
  tw->StepSeconds(0.2);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(Level()->CurrStageNumber, 3);
  EXPECT_EQ(CurrentStage()->gameObject().name(), StageTemplateName(3) + "(Clone)");
  EXPECT_EQ(Time::timeScale(), 1.0f) << "every stage starts at normal speed";
  EXPECT_TRUE(Handler()->EventHandler().events().empty());
}

TEST_F(StageFlowTest, ThreeKeysOpenTheChestRoomWhosePauseHoldsTheNextStage) {
  Play(1, 0);
  rec.keys = 3;
  int openNumber = 4;
  // Getter and setter share one local, so the number that the game reads and writes back can be
  // checked: 4 becomes 5 as soon as the stage completes.
  rec.openNumber = [&] { return openNumber; };
  rec.setOpenNumber = [&](int v) { openNumber = v; };
  rec.chestRoomShown = [] { Pause::SetPause(); };
  int loads = 0;
  Level()->Load.Add([&] { ++loads; });
  CompleteCurrentStage();
  EXPECT_EQ(openNumber, 5);
  // Ten seconds far exceed the first stage's 1.5 s wait, so only the pause can be holding the load
  // back.
  tw->StepSeconds(10);
  EXPECT_EQ(loads, 0) << "the chest room keeps the game paused";
  Pause::OffPause();
  tw->Step(2);
  EXPECT_EQ(loads, 1);
}

TEST_F(StageFlowTest, LoadNextStageIsHeldForAsLongAsTheGameIsPaused) {
  Play(1, 4);
  int loads = 0;
  Level()->Load.Add([&] { ++loads; });
  Pause::SetPause();
  EXPECT_TRUE(tw->runtime().physicsPaused());
  Level()->LoadNextStage(1.5f);
  tw->StepSeconds(30);
  EXPECT_EQ(loads, 0);
  Pause::OffPause();
  // One frame is enough because the 1.5 s delay ran out during the pause. A delay that stopped
  // with the game or began again afterwards would still have time left here.
  tw->Step();
  EXPECT_EQ(loads, 1);
}

TEST_F(StageFlowTest, CompletingTheLevelMovesToTheNextLevelScene) {
  Play(2, 7);
  CompleteCurrentStage();
  tw->StepSeconds(2.1);
  EXPECT_EQ(tw->world().activeScene().name(), LevelSceneName(3));
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.reports[0].numStage, 8);
  // Stage index 7 uses the template "Location 18", just as index 2 uses "Location 13".
  EXPECT_EQ(rec.reports[0].location, 18);
}

// The end of a completion hands the next step to the new-skin panel when it has a skin to
// show (up to its second skin stage): no next stage, no next level from the event then.
TEST_F(StageFlowTest, CompletionsLeaveTheNextStepToTheNewSkinPanelWhenItHasASkin) {
  // The four combinations cross the two kinds of completion with and without a skin to show, so
  // each kind has a control case in which the event itself must move on.
  struct Case {
    bool lastStage, newSkin;
  } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  // The panel outlives every world the loop makes; each new world binds it again.
  struct NewSkin final : INewSkinPanel {
    bool skin = false;
    bool IsNewSkin() const override { return skin; }
  } panel;
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lastStage ? "level" : "stage") +
                 (c.newSkin ? " with a new skin" : " without"));
    if (!first) {
      // The fixture has already built a world for the first case. Later cases rebuild it by hand,
      // so that no stage, event or subscription carries over from the case before.
      TearDown();
      SetUp();
    }
    first = false;
    panel.skin = c.newSkin;
    // Binding has to follow `SetUp` and precede `Play`, so the new world has the panel before its
    // level starts.
    LevelContext::Of().newSkin.Bind(static_cast<INewSkinPanel&>(panel));
    rec.skinStage2 = 8;
    Play(1, c.lastStage ? 7 : 2);
    int loads = 0;
    Level()->Load.Add([&] { ++loads; });
    CompleteCurrentStage();
    // This is just past the 2 s completion wait, so a load or scene change that has not happened
    // by now was left to the panel.
    tw->StepSeconds(2.2);
    if (c.lastStage) {
      EXPECT_EQ(tw->world().activeScene().name(), LevelSceneName(c.newSkin ? 1 : 2));
    } else {
      EXPECT_EQ(loads, c.newSkin ? 0 : 1);
      EXPECT_TRUE(Handler()->EventHandler().events().empty()) << "the completion event has ended";
    }
  }
  // The panel is a local object, so the context must let go of it before the test returns.
  LevelContext::Of().newSkin.Unbind();
}

// The move to the next level waits its delay, then for as long as the game is paused.
TEST_F(StageFlowTest, LevelPassedWithDelayWaitsWhilePaused) {
  Play(1, 7);
  Pause::SetPause();
  Handler()->LevelPassedWithDelay(0.5f);
  // The 0.5 s delay is over long before these ten seconds are, which leaves the pause as the only
  // thing keeping level 1 open.
  tw->StepSeconds(10);
  EXPECT_EQ(tw->world().activeScene().name(), LevelSceneName(1)) << "held by the pause";
  Pause::OffPause();
  tw->Step(2);
  EXPECT_EQ(tw->world().activeScene().name(), LevelSceneName(2));
}

TEST_F(StageFlowTest, StageEventsRunTheirHooksInOrderAndUnloadWithTheStage) {
  Play(1, 1);
  // Clearing drops the "load" entry logged by `Play`, leaving just the hooks of the single frame
  // that follows.
  eventLog.clear();
  tw->Step();
  EXPECT_EQ(eventLog, (std::vector<std::string>{"update", "late"}));
  eventLog.clear();
  // No step follows the restart, so the old stage must be unloaded and the new one loaded within
  // the call, in that order.
  Level()->RestartStage();
  EXPECT_EQ(eventLog, (std::vector<std::string>{"unload", "load"}));
}

TEST_F(StageFlowTest, StageWithoutStageEventsStillCompletesAndUnloads) {
  // This template has a `Stage` and an end point but no stage events component, so the level must
  // cope with finding none.
  Templates::Register("Location 40", [](SceneObject& root) {
    auto* s = root.AddComponent<Stage>();
    SceneObject* end = CreateObject("End", &root);
    end->transform().SetLocalPosition({5, 0, 0});
    s->endElevator = end;
  });
  OpenLevel(1);
  // The list is replaced before `StartGame`, which makes this a level of two stages: the bare one
  // and an ordinary one to move on to.
  Level()->stages = {Template{"Location 40"}, Template{StageTemplateName(1)}};
  Level()->StartGame();
  tw->Step();
  CompleteCurrentStage();
  EXPECT_EQ(Level()->CurrStageNumber, 1);
  Ref<Stage> old = CurrentStage();
  // The first stage's 1.5 s wait is over by now, so the bare stage must be gone and its successor
  // in place.
  tw->StepSeconds(1.6);
  EXPECT_FALSE(old);
  EXPECT_EQ(CurrentStage()->gameObject().name(), StageTemplateName(1) + "(Clone)");
}

TEST_F(StageFlowTest, FirstStageOfEvenLevelsIsMirrored) {
  struct Case {
    int level, stage;
    bool mirrored;
  };
  for (Case c : {Case{1, 0, false}, Case{2, 0, true}, Case{2, 1, false}, Case{3, 0, false}}) {
    // Each case must record exactly one flip, and an unmirrored stage records `false` rather than
    // nothing. Level 2 is mirrored at stage 0 but not at stage 1.
    rec.flips.clear();
    Play(c.level, c.stage);
    EXPECT_EQ(rec.flips, (std::vector<bool>{c.mirrored}))
        << "level " << c.level << " stage " << c.stage;
  }
}

TEST_F(StageFlowTest, PrevLevelBossesKeepsTheLastThree) {
  struct Case {
    const char* stored;
    const char* after;
  };
  OpenLevel(1);
  // The new name goes to the end and the oldest is dropped from the front once there would be
  // four: "A,B,C" becomes "B,C,BossD". An empty list gains no leading comma.
  for (Case c : {Case{"", "BossD"}, Case{"A", "A,BossD"}, Case{"A,B", "A,B,BossD"},
                 Case{"A,B,C", "B,C,BossD"}}) {
    Prefs::SetString(BaseLevel::PrevLevelBossesKey, c.stored);
    Level()->UpdatePrevLevelBosses();
    EXPECT_EQ(Prefs::GetString(BaseLevel::PrevLevelBossesKey), c.after)
        << "stored \"" << c.stored << "\"";
  }
}

TEST_F(StageFlowTest, StageIconsCoverEveryStageAfterTheFirst) {
  rec.hasSkinForOpen = [](int, int stage) { return stage == 4; };
  Play(1, 3);
  std::vector<StageIconParams> icons = Level()->GetStageIconParams();
  ASSERT_EQ(icons.size(), 7u);
  // Icon `i` stands for stage index `i` + 1, since stage 0 has none. The skin query counts stages
  // from one, so its answer for 4 marks the icon of stage index 3, at `i` = 2.
  for (size_t i = 0; i < icons.size(); ++i) {
    int stage = static_cast<int>(i) + 1;
    EXPECT_EQ(icons[i].Boss, i == 6) << i;
    EXPECT_EQ(icons[i].Completed, stage < 3) << i;
    EXPECT_EQ(icons[i].Current, stage == 3) << i;
    EXPECT_EQ(icons[i].Skin, stage + 1 == 4) << i;
  }
}

TEST_F(StageFlowTest, DialogueSetsRepeatForLevelsBeyondThem) {
  // Four entries make two dialogue sets: levels 1, 3, 5 use set 1, levels 2, 4 set 2.
  std::vector<std::pair<int, int>> asked;
  BindDialogues();
  rec.dialogueCount = [] { return 4; };
  // The lookup receives a set number and a stage counted from one, so stage index 0 is asked for
  // as 1. Returning -1 means that the stage has no dialogue.
  rec.findDialogue = [&](int level, int stage) {
    asked.push_back({level, stage});
    return -1;
  };
  AddScenes(5);
  for (int level : {1, 2, 3, 4, 5}) Play(level, 0);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 1}, {2, 1}, {1, 1}}));
}

TEST_F(StageFlowTest, StageWithDialogueStartsTheBossArrivalInsteadOfTheAttack) {
  int arrivals = 0;
  BindDialogues();
  rec.dialogueCount = [] { return 2; };
  rec.findDialogue = [](int, int stage) { return stage == 1 ? 0 : -1; };
  rec.bossArrival = [&](int) { ++arrivals; };
  Play(1, 0);
  // A full second is twice the attack delay, so an attack that was merely late would have shown up
  // by now.
  tw->StepSeconds(1);
  EXPECT_EQ(arrivals, 1);
  EXPECT_EQ(rec.startAttacks, 0);
  Play(1, 1);
  // The attack must not have begun at 0.4 s and must have begun by 0.5 s.
  tw->StepSeconds(0.4);
  EXPECT_EQ(rec.startAttacks, 0);
  tw->StepSeconds(0.1);
  EXPECT_EQ(rec.startAttacks, 1)
      << "without a dialogue the enemies attack half a second after the load";
}

TEST_F(StageFlowTest, StageTimerCountsRealSecondsFromTheLoad) {
  Play(1, 1);
  EXPECT_LT(TimerStage::GetRecrodS(), 0.05f);
  Time::SetTimeScale(0.1f);
  // Three real seconds at this scale are 0.3 s of game time, far outside the tolerance if the
  // timer followed the game clock.
  tw->StepSeconds(3);
  EXPECT_NEAR(TimerStage::GetRecrodS(), 3.0f, 0.05f);
}

TEST_F(StageFlowTest, DeveloperKeyDFinishesTheLevelAsSkipped) {
  Play(1, 2);
  tw->KeyDown(Key::D);
  // A single frame saves the start of level 2 even though the level stood at stage 2, so the
  // remaining stages are skipped as well.
  tw->Step();
  EXPECT_EQ(Saved(), (GameFile{2, 0}));
  EXPECT_TRUE(rec.reports.empty()) << "a skipped level reports no win";
  EXPECT_TRUE(rec.interstitials.empty());
  EXPECT_EQ(Difficulty()->CurrentDifficultyConfig(), 0);
}

}  // namespace
