// Dying and what follows: the failure event, the failure panel's lose and skip paths, the
// continue after a rewarded video, the developer key A, and a relaunch after dying.

#include <gtest/gtest.h>

#include "engine/platform/settings_store.h"

#include "tests/game/level_fixture.h"

using namespace engine;
using namespace leveltest;

namespace {

// The helper suits the first death of a test. It expects exactly one panel and one listener of
// each kind, while the recorder keeps adding to its counts, so a test with a second death has to
// step through that one itself.
struct FailurePathsTest : LevelFlowTest {
  // Dies on the current stage and waits for the failure panel.
  void DieAndWaitForPanel() {
    Die();
    // Just over the two seconds the failure event waits before it raises the panel.
    tw->StepSeconds(2.1);
    // A failed ASSERT here leaves the helper, not the test that called it.
    ASSERT_EQ(rec.skipPanelShown, 1);
    ASSERT_EQ(rec.closeListeners.size(), 1u);
    ASSERT_EQ(rec.skipListeners.size(), 1u);
  }
};

TEST_F(FailurePathsTest, FailureEventRaisesItsBlackoutOnceAfterTwoRealSeconds) {
  Play(1, 2);
  // At this scale the 2.1 seconds stepped below are about 0.21 seconds of game time, so the panel
  // can appear on schedule only if the wait counts real time.
  Time::SetTimeScale(0.1f);  // nothing brings time back in this scene
  Die();
  EXPECT_EQ(rec.loseSounds, 1);
  tw->StepSeconds(1.9);
  EXPECT_EQ(rec.skipPanelShown, 0);
  tw->StepSeconds(0.2);
  EXPECT_EQ(rec.skipPanelShown, 1);
  // Five more seconds would show the panel again if the event did not remember that its blackout
  // is over.
  tw->StepSeconds(5);
  EXPECT_EQ(rec.skipPanelShown, 1);
  EXPECT_TRUE(Handler()->failedLevel->isBlakoutEnded);
  EXPECT_EQ(Handler()->EventHandler().events().size(), 1u) << "the failure event stays queued";
}

TEST_F(FailurePathsTest, LosePathRestartsTheLevelWithFullHealthAndLowersTheDifficulty) {
  // Stored before Play because the repository is created along with the level scene and has to
  // find index 2 there.
  Prefs::SetInt(DifficultyRepository::CurrentDifficultyConfigKey, 2);
  Play(1, 4);
  DieAndWaitForPanel();
  // Calling the recorded listener stands for the player closing the panel.
  rec.closeListeners[0]();
  tw->Step();
  EXPECT_TRUE(Handler()->EventHandler().events().empty())
      << "the lost attempt's event is gone from the queue";
  EXPECT_EQ(Saved(), (GameFile{1, 0}));
  EXPECT_EQ(Level()->CurrStageNumber, 0);
  EXPECT_EQ(CurrentStage()->gameObject().name(), StageTemplateName(0) + "(Clone)");
  EXPECT_EQ(ThePlayer()->Health(), kMaxHealth);
  // One loss lowers the index by one, from 2 to 1. The report below still says 3, which is the old
  // index 2 counted from 1.
  EXPECT_EQ(Difficulty()->CurrentDifficultyConfig(), 1);
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.reports[0].result, "lose_lose");
  EXPECT_EQ(rec.reports[0].numStage, 5) << "the stage that was played, 1-based";
  EXPECT_EQ(rec.reports[0].config, 3) << "read before the change";
  EXPECT_EQ(rec.reports[0].health, 0);
  EXPECT_EQ(rec.reports[0].loseCountHp, 1);
}

TEST_F(FailurePathsTest, SkipPathNeedsAWatchedVideoThenFinishesTheStageAsSkipped) {
  Prefs::SetInt(DifficultyRepository::CurrentDifficultyConfigKey, 1);
  Play(1, 4);
  DieAndWaitForPanel();
  rec.skipListeners[0]();
  ASSERT_EQ(rec.videoCallbacks.size(), 1u);
  // False means the video was not watched to its reward. The panel has to stay up and the failure
  // event queued, so that the player can choose again.
  rec.videoCallbacks[0](false);
  tw->Step(3);
  EXPECT_EQ(Level()->CurrStageNumber, 4) << "a failed video changes nothing";
  EXPECT_EQ(rec.skipPanelHidden, 0);
  EXPECT_EQ(Handler()->EventHandler().events().size(), 1u);

  // The same listener works a second time and asks for a new video, hence callback 1.
  rec.skipListeners[0]();
  rec.videoCallbacks[1](true);
  EXPECT_EQ(Level()->CurrStageNumber, 4) << "the reward waits a frame";
  tw->Step();
  // The stage number and the saved record move on at once, but the stage object is checked only
  // after the 2.1 seconds below, when the completion event has had time to bring in the next one.
  EXPECT_EQ(Level()->CurrStageNumber, 5);
  EXPECT_EQ(Saved(), (GameFile{1, 5}));
  EXPECT_EQ(ThePlayer()->Health(), 1);
  EXPECT_EQ(rec.skipPanelHidden, 1);
  ASSERT_EQ(Handler()->EventHandler().events().size(), 1u);
  EXPECT_NE(dynamic_cast<CompleteStage*>(Handler()->EventHandler().events()[0].get()), nullptr)
      << "the failure event left; the stage completion is queued";
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.reports[0].result, "lose_skip");
  EXPECT_EQ(rec.reports[0].numStage, 5);
  EXPECT_TRUE(rec.interstitials.empty());
  EXPECT_EQ(Difficulty()->CurrentDifficultyConfig(), 1);
  tw->StepSeconds(2.1);
  EXPECT_EQ(CurrentStage()->gameObject().name(), StageTemplateName(5) + "(Clone)");
}

TEST_F(FailurePathsTest, ContinueRevivesThePlayerWhereItDiedWithoutReloadingTheStage) {
  Play(1, 3);
  // Keeps the stage object itself for the comparison below. A reloaded stage would carry the same
  // name, so the name could not tell a reload from the original.
  Ref<Stage> stage = CurrentStage();
  ThePlayer()->transform().SetPosition({1.5f, 2, 0});
  DieAndWaitForPanel();
  // Death and revival happen at different places on purpose: coming back at (1.5, 2, 0) shows that
  // the place of death was remembered, not the body's present position.
  ThePlayer()->transform().SetPosition({0, -20, 0});  // the body fell away
  Handler()->ContinueStage();
  rec.videoCallbacks[0](true);
  tw->Step();
  Player* p = ThePlayer();
  EXPECT_EQ(p->transform().position(), Vec3(1.5f, 2, 0));
  EXPECT_EQ(p->Health(), 1);
  EXPECT_FALSE(p->IsDead());
  EXPECT_TRUE(p->IsInvulnerable());
  EXPECT_TRUE(p->IsBlinking());
  EXPECT_EQ(CurrentStage(), stage.Get()) << "enemies and objects stay as they were";
  EXPECT_TRUE(Handler()->EventHandler().events().empty());
  EXPECT_EQ(rec.skipPanelHidden, 1);
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.reports[0].result, "lose_continue");
  EXPECT_EQ(rec.reports[0].numStage, 4);
  // The extra 0.1 seconds carries the clock past the end of the invulnerability, not just up to
  // it.
  tw->StepSeconds(p->InvulnerabilityDuration + 0.1);
  EXPECT_FALSE(p->IsInvulnerable());
}

TEST_F(FailurePathsTest, SecondDeathReplacesTheFailureEvent) {
  Play(1, 3);
  DieAndWaitForPanel();
  // Holding the first event keeps it alive, so the second cannot be created at the same address
  // and the inequality below means a new object.
  std::shared_ptr<FailedLevel> first = Handler()->failedLevel;
  Handler()->ContinueStage();
  rec.videoCallbacks[0](true);
  // The revived player is invulnerable, and Die works through ordinary damage, so the second death
  // has to wait until that has worn off.
  tw->StepSeconds(ThePlayer()->InvulnerabilityDuration + 0.1);
  Die();
  EXPECT_NE(Handler()->failedLevel, first);
  ASSERT_EQ(Handler()->EventHandler().events().size(), 1u);
  EXPECT_EQ(Handler()->EventHandler().events()[0], Handler()->failedLevel);
}

TEST_F(FailurePathsTest, ListenersOfAnEarlierDeathStaySilentOnTheNextPanel) {
  // Index 2 leaves room to see a double effect: if the listeners of both deaths acted, the index
  // would fall to 0 instead of 1.
  Prefs::SetInt(DifficultyRepository::CurrentDifficultyConfigKey, 2);
  Play(1, 3);
  DieAndWaitForPanel();
  Handler()->ContinueStage();
  rec.videoCallbacks[0](true);
  tw->StepSeconds(ThePlayer()->InvulnerabilityDuration + 0.1);
  // Drops the report of the continue, so the count below covers the second death alone.
  rec.reports.clear();
  Die();
  tw->StepSeconds(2.1);
  ASSERT_EQ(rec.closeListeners.size(), 2u) << "a control that keeps every listener it was given";
  // The older listener runs first, while the new panel is open, which is when it could do harm.
  for (auto& listener : rec.closeListeners) listener();
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.reports[0].result, "lose_lose");
  EXPECT_EQ(Difficulty()->CurrentDifficultyConfig(), 1);
  // One video was already requested by the continue above, so a total of 2 allows just one more
  // from the two skip listeners.
  for (auto& listener : rec.skipListeners) listener();
  EXPECT_EQ(rec.videoCallbacks.size(), 2u) << "the earlier death's skip asks for no video";
}

TEST_F(FailurePathsTest, SecondGameHandlerRemovesItselfAndListensToNothing) {
  Play(1, 2);
  Ref<GameHandler> first = GameHandler::Singleton();
  SceneObject* extra = nullptr;
  {
    Construction build;
    extra = CreateObject("GameHandler 2");
    // The second handler gets the same level as the first. If it listened to it, the completion
    // below would queue two events, show two interstitials and send two reports.
    extra->AddComponent<GameHandler>()->levelControll = Level();
  }
  tw->Step();
  EXPECT_EQ(GameHandler::Singleton(), first);
  EXPECT_EQ(tw->world().FindObjectsOfType<GameHandler>().size(), 1u);
  CompleteCurrentStage();
  EXPECT_EQ(Handler()->EventHandler().events().size(), 1u);
  EXPECT_EQ(rec.interstitials.size(), 1u);
  EXPECT_EQ(rec.reports.size(), 1u);
}

TEST_F(FailurePathsTest, DeveloperKeyASkipsTheStageWithoutAVideo) {
  Play(1, 2);
  // Nobody has died here: the key alone moves from stage 2 to 3, yet leaves health at 1 and
  // reports a skip, like the path through the video.
  tw->KeyDown(Key::A);
  tw->Step();
  EXPECT_EQ(Level()->CurrStageNumber, 3);
  EXPECT_EQ(ThePlayer()->Health(), 1);
  EXPECT_TRUE(rec.videoCallbacks.empty());
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.reports[0].result, "lose_skip");
}

TEST_F(FailurePathsTest, WonStagesRaiseTheDifficultyUpToTheLastConfiguration) {
  Play(1, 1);
  // With three configurations the index goes 0, 1, 2 and then stays at 2 for the last two wins.
  // Reports count from 1 and are read before the change, so the first says 1 and the fourth says
  // 3. Starting at stage 1, four wins end at stage 5, short of the boss stage.
  for (int i = 0; i < 4; ++i) {
    CompleteCurrentStage();
    // Lets each completion event bring in its next stage before that stage is won in turn.
    tw->StepSeconds(2.1);
  }
  EXPECT_EQ(Difficulty()->CurrentDifficultyConfig(), difficultyCount - 1);
  ASSERT_EQ(rec.reports.size(), 4u);
  EXPECT_EQ(rec.reports[0].config, 1);
  EXPECT_EQ(rec.reports[3].config, 3);
}

TEST_F(FailurePathsTest, RelaunchAfterDyingRestartsTheLevelAtItsFirstStageWithFullHealth) {
  Play(2, 5);
  Die();
  ASSERT_EQ(ThePlayer()->Health(), 0);
  tw->Step(10);  // closed during the failure pause
  Relaunch();
  ASSERT_TRUE(tw->world().LoadSceneNow(0));
  EXPECT_EQ(Saved(), (GameFile{2, 5}));
  // Scene 0 is built empty, so the test adds the menu itself. The record reads stage 5 before the
  // menu's first frame and stage 0 after it, which places the restart in the menu.
  CreateObject("Menu")->AddComponent<MenuControll>();
  tw->Step();
  ASSERT_EQ(tw->world().activeScene().name(), LevelSceneName(2));
  EXPECT_EQ(Saved(), (GameFile{2, 0}));
  EXPECT_EQ(ThePlayer()->Health(), kMaxHealth);
  Level()->StartGame();
  EXPECT_EQ(Level()->CurrStageNumber, 0);
  EXPECT_EQ(CurrentStage()->gameObject().name(), StageTemplateName(0) + "(Clone)");
}

TEST_F(FailurePathsTest, NewGameStartsAtLevelOneStageZeroWithFullHealth) {
  // Nothing is saved beforehand, so the menu has to start from the default record.
  AddScenes(3);
  ASSERT_TRUE(tw->world().LoadSceneNow(0));
  CreateObject("Menu")->AddComponent<MenuControll>();
  tw->Step();
  ASSERT_EQ(tw->world().activeScene().name(), LevelSceneName(1));
  Level()->StartGame();
  EXPECT_EQ(Level()->CurrStageNumber, 0);
  EXPECT_EQ(ThePlayer()->Health(), kMaxHealth);
  EXPECT_EQ(Difficulty()->CurrentDifficultyConfig(), 0);
}

}  // namespace
