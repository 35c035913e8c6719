// The new-skin panel: progress towards the next skin, the once-per-completion animation,
// the keep-for-a-video and lose paths and the new cycle of skipped skins.

#include <cmath>

#include "engine/platform/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include "tests/skins/panels/panel_fixture.h"

using namespace engine;
using namespace Skins;
using namespace skinpanels;

namespace {

std::string Shown(const NewSkinUI& ui) { return ui.progressTexts.front()->text(); }

int IntParam(const RecordingAnalytics::Event& e, const char* name) {
  const Services::AnalyticsValue* v = e.params.Find(name);
  return v && std::holds_alternative<int32_t>(*v) ? std::get<int32_t>(*v) : -1;
}

}  // namespace

TEST(NewSkinProgressText, RoundsHalvesToTheEvenNeighbour) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {{0.125f, "12%"},   {0.375f, "38%"}, {0.625f, "62%"}, {0.5f, "50%"},
               {1.0f / 3, "33%"}, {1.0f, "100%"},  {0.0f, "0%"},    {NAN, "0%"}};
  for (const Case& c : cases) EXPECT_EQ(ProgressText(c.v), c.text) << c.v;
}

TEST_F(SkinPanelsTest, ProgressCountsFromThePreviousSkinStageAndAnimatesOncePerCompletion) {
  NewSkinUI& ui = *panels.newSkin;
  // Level 2 has no entries: after stage 1 of SkinStage1 = 2 the bar is half full; the step
  // animates from 0.
  CompleteStage(2, 1);
  ui.SetActive(true);
  ASSERT_TRUE(ui.newSkinPanel->activeInHierarchy());
  EXPECT_EQ(ui.currentSkin, skin("H3")) << "the earliest skin neither unlocked nor skipped";
  tw->Step();
  float early = ui.progressImages.front()->fillAmount();
  EXPECT_LT(early, 0.5f);
  EXPECT_NEAR(ui.lockSkinImage->fillAmount(), 1 - early, 1e-5);
  tw->StepSeconds(0.6);
  EXPECT_FLOAT_EQ(ui.progressImages.front()->fillAmount(), 0.5f);
  EXPECT_EQ(Shown(ui), "50%");
  EXPECT_TRUE(ui.ProgressAnimationShown);
  EXPECT_TRUE(ui.inProgressPanel->activeSelf());
  EXPECT_FALSE(ui.skinAvailablePanel->activeSelf());
  EXPECT_EQ(ui.headersText.front()->text(), "新角色!");

  // Shown again for the same completion: the final value at once.
  ui.SetActive(true);
  tw->Step();
  EXPECT_FLOAT_EQ(ui.progressImages.front()->fillAmount(), 0.5f);

  // Between SkinStage1 and SkinStage2 progress counts from SkinStage1: stage 3 of 2..4.
  CompleteStage(2, 3);
  EXPECT_FLOAT_EQ(ui.Progress(), 0.5f);
  // A level with entries counts from its previous entry: level 4, stage 1 is due at once.
  CompleteStage(4, 1);
  EXPECT_FLOAT_EQ(ui.Progress(), 1.0f);
}

TEST_F(SkinPanelsTest, TheOfferComesTwoSecondsAfterTheStageAndTheLoseButtonTwoSecondsLater) {
  NewSkinUI& ui = *panels.newSkin;
  CompleteStage(1, 3);
  LevelContext::Of().newSkin->ShowWithDelayIfSkin(2);
  tw->StepSeconds(1.9);
  EXPECT_FALSE(ui.newSkinPanel->activeSelf());
  EXPECT_FALSE(Pause::IsPause());
  tw->StepSeconds(0.2);
  ASSERT_TRUE(ui.newSkinPanel->activeSelf());
  EXPECT_TRUE(Pause::IsPause()) << "the panel pauses play";
  EXPECT_TRUE(ui.skinAvailablePanel->activeSelf());
  EXPECT_FALSE(ui.loseItButton->gameObject().activeSelf());
  tw->StepSeconds(1.7);
  EXPECT_FALSE(ui.loseItButton->gameObject().activeSelf());
  tw->StepSeconds(0.4);
  EXPECT_TRUE(ui.loseItButton->gameObject().activeSelf());
  EXPECT_EQ(Shown(ui), "100%");

  // No skin left for the stage numbers past SkinStage2: play just resumes.
  CompleteStage(1, 5);
  ui.SetActive(true);
  EXPECT_FALSE(Pause::IsPause());
  EXPECT_EQ(level->loads, 0);
}

TEST_F(SkinPanelsTest, KeepingASkinNeedsASuccessfulVideoThenWearsItAndPresentsIt) {
  NewSkinUI& ui = *panels.newSkin;
  struct Case {
    int lvl, stage;
    const char* skin;
    const char* headline;
    bool weapon;
  } cases[] = {{1, 3, "H3", "新的 角色 解锁!", false}, {3, 2, "Blade2", "新的 武器 解锁!", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    analytics->events.clear();
    int loadsBefore = level->loads;
    CompleteStage(c.lvl, c.stage);
    ui.SetActive(true);
    tw->StepSeconds(0.6);
    ui.OnClickKeepItButton();
    AnswerVideo(false);
    tw->StepSeconds(0.3);
    EXPECT_TRUE(ui.newSkinPanel->activeSelf()) << "a failed video leaves the offer open";
    EXPECT_FALSE(skin(c.skin)->Available);

    ui.OnClickKeepItButton();
    AnswerVideo(true);
    tw->StepSeconds(0.05);
    EXPECT_FALSE(skin(c.skin)->Available) << "the reward waits 0.1 s";
    tw->StepSeconds(0.1);
    EXPECT_TRUE(skin(c.skin)->Available);
    EXPECT_TRUE(service().IsSkinInProfile(skin(c.skin)));
    if (c.weapon)
      EXPECT_EQ(service().CurrentWeaponSkin(), skin(c.skin));
    else
      EXPECT_EQ(service().CurrentCharacterSkin(), skin(c.skin));
    EXPECT_EQ(level->loads, loadsBefore + 1) << "play resumes with the next stage";
    EXPECT_FALSE(Pause::IsPause());
    EXPECT_FALSE(ui.newSkinPanel->activeSelf());

    auto sent = Events("BP_Skin");
    ASSERT_EQ(sent.size(), 1u);
    int idSkin = IntParam(*sent[0], "idSkin"), idWeapon = IntParam(*sent[0], "idWeapon");
    EXPECT_EQ(c.weapon ? idWeapon : idSkin, skin(c.skin)->Id);
    EXPECT_EQ(c.weapon ? idSkin : idWeapon, 0) << "exactly one id is set";

    AfterSkinRewardUI& reward = *panels.afterReward;
    EXPECT_TRUE(reward.panel->activeSelf());
    EXPECT_EQ(reward.headerText->text(), c.headline);
    EXPECT_TRUE(reward.heroCamera->enabled());
    reward.HidePanel();
    EXPECT_FALSE(reward.heroCamera->enabled());
  }
  // The record is stored at once: a crash now keeps the skin unlocked.
  EXPECT_NE(
      Prefs::GetString(SkinRepository::SkinsDataKey).find(R"("Name":"Blade2","Available":true)"),
      std::string::npos);
}

TEST_F(SkinPanelsTest, LosingPassesTheSkinOverUntilTheLastLockedOneStartsANewCycle) {
  NewSkinUI& ui = *panels.newSkin;
  CompleteStage(1, 3);
  ui.SetActive(true);
  ui.OnClickLoseItButton();
  EXPECT_TRUE(skin("H3")->Skipped);
  EXPECT_FALSE(skin("Blade2")->Skipped);
  EXPECT_EQ(level->loads, 1);
  EXPECT_NE(Prefs::GetString(SkinRepository::SkinsDataKey)
                .find(R"("Name":"H3","Available":false,"Skipped":true)"),
            std::string::npos);

  // Level 2 now works towards the next skin of the order.
  CompleteStage(2, 2);
  ASSERT_TRUE(ui.IsNewSkin());
  EXPECT_EQ(ui.currentSkin, skin("Blade2"));
  ui.OnClickLoseItButton();
  EXPECT_TRUE(skin("Blade2")->Skipped);

  // H4 is the last locked skin of the order: losing it brings every skipped one back.
  CompleteStage(4, 1);
  ASSERT_TRUE(ui.IsNewSkin());
  ASSERT_EQ(ui.currentSkin, skin("H4"));
  ui.OnClickLoseItButton();
  for (const char* n : {"H3", "Blade2", "H4"}) EXPECT_FALSE(skin(n)->Skipped) << n;

  // Keeping: only the last locked skin starts a new cycle, and it is left as it was.
  skin("H3")->Skipped = true;
  skin("H4")->Skipped = true;
  skin("Blade2")->Available = true;
  ui.currentSkin = skin("H3");
  ui.ResetSkippedSkinsIfNewCycle(true);
  EXPECT_TRUE(skin("H4")->Skipped) << "H3 is not the last locked skin";
  ui.currentSkin = skin("H4");
  ui.ResetSkippedSkinsIfNewCycle(true);
  EXPECT_FALSE(skin("H3")->Skipped);
  EXPECT_TRUE(skin("H4")->Skipped) << "the kept skin itself is left alone";
}

TEST_F(SkinPanelsTest, TheCompletionHooksReachThePanel) {
  LevelContext::Of().newSkin->SetNeedProgressAnimation(true);
  LevelContext::Of().newSkin->SetProgressAnimationShown(true);
  EXPECT_TRUE(panels.newSkin->NeedProgressAnimation);
  EXPECT_TRUE(panels.newSkin->ProgressAnimationShown);
  LevelContext::Of().newSkin->SetSkinForOpenShown(true);
  EXPECT_EQ(Prefs::GetString(NewSkinUI::SkinForOpenShownKey), "True");
  EXPECT_TRUE(NewSkinUI::SkinForOpenShown());
  LevelContext::Of().newSkin->SetSkinForOpenShown(false);
  EXPECT_EQ(Prefs::GetString(NewSkinUI::SkinForOpenShownKey), "False");
  level->level = 1;
  level->CurrStageNumber = 1;
  EXPECT_TRUE(LevelContext::Of().newSkin->IsNewSkin());
}
