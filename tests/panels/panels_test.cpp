// The settings, failure and advert panels, the developer displays and the multi-image
// button.

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/settings_store.h"
#include "engine/platform/vibration.h"

#include "src/audio/audio_manager.h"
#include "src/services/advertising.h"
#include "src/services/sdk/sdks.h"
#include "src/ui/ad_loading_panel.h"
#include "src/ui/dev_displays.h"
#include "src/ui/multi_image_button.h"
#include "src/ui/settings_ui.h"
#include "src/ui/skip_level_ui.h"

#include "tests/panels/panel_fixture.h"

namespace panels {
namespace {

using engine::SceneObject;
using engine::ui::Button;
using engine::ui::Image;

// --- settings ---------------------------------------------------------------------------

class SettingsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    engine::Construction c;
    SceneObject* root = Widget("Settings");
    ui = root->AddComponent<SettingsUI>();
    SceneObject* gear = Widget("settingsButton", root);
    ui->settingsButton = AddButton(gear);
    ui->settingsButtonImage = gear->GetComponent<Image>();
    // The gear starts fully transparent, so the fade-in test measures a rise from 0.
    ui->settingsButtonImage->SetAlpha(0);
    ui->settingsPanel = Widget("settingsPanel", root);
    ui->buttonSprite = std::make_shared<engine::Sprite>();
    ui->buttonFrameSprite = std::make_shared<engine::Sprite>();
    // Goes through pointers to the three fields, so each switch is built alike: a button with its
    // own image, and one child that carries the icon.
    for (auto* field : {&ui->soundsButton, &ui->musicButton, &ui->vibroButton}) {
      SceneObject* o = Widget("Switch", ui->settingsPanel.Get());
      *field = AddButton(o);
      Widget("Icon", o)->AddComponent<Image>();
    }
    ui->settingsPanel->SetActive(false);
  }
  // Relies on the icon being the switch's first child. AddButton puts the background image on the
  // switch itself, so it does not get in the way.
  static float IconAlpha(Button* b) {
    return b->gameObject().children().front()->GetComponent<Image>()->color().a;
  }
  SettingsUI* ui = nullptr;
};

TEST_F(SettingsTest, SwitchesStartFromTheStoreAndShowOffAsFrameWithHalfOpacityIcon) {
  // Must come before the first step, because the switches take their state from the stored
  // settings when the component starts.
  AudioManager::SetMusicActive(false);
  tw->Step();
  EXPECT_TRUE(ui->soundsButtonActive);
  EXPECT_FALSE(ui->musicButtonActive);
  EXPECT_EQ(ui->musicButton->GetComponent<Image>()->sprite(), ui->buttonFrameSprite);
  EXPECT_FLOAT_EQ(IconAlpha(ui->musicButton.Get()), 0.5f);
  EXPECT_EQ(ui->soundsButton->GetComponent<Image>()->sprite(), ui->buttonSprite);
  EXPECT_FLOAT_EQ(IconAlpha(ui->soundsButton.Get()), 1.0f);

  ui->SetSettingsPanelActive(true);
  ui->musicButton->Press();
  EXPECT_TRUE(ui->musicButtonActive);
  EXPECT_EQ(ui->musicButton->GetComponent<Image>()->sprite(), ui->buttonSprite);
  EXPECT_TRUE(AudioManager::MusicActive());

  ui->vibroButton->Press();
  // The press must reach both the running service and the store. The empty default would come back
  // if nothing had been written, so the comparison with "False" also proves the write.
  EXPECT_FALSE(engine::VibrationService::VibroActive());
  EXPECT_EQ(engine::Prefs::GetString("vibro_active", ""), "False");
  ui->soundsButton->Press();
  EXPECT_EQ(engine::Prefs::GetString("sounds_active", ""), "False");
}

TEST_F(SettingsTest, GearFadesInOverScaledTimeAndOutOverRealTime) {
  tw->Step();
  ui->ShowButtonSmoothly(0.1f, 0.3f);
  EXPECT_TRUE(ui->settingsButton->interactable());
  tw->StepSeconds(0.05);
  float mid = ui->settingsButtonImage->color().a;
  EXPECT_GT(mid, 0.05f);
  EXPECT_LT(mid, 0.25f);
  tw->StepSeconds(0.2);
  EXPECT_NEAR(ui->settingsButtonImage->color().a, 0.3f, 0.02f);

  ui->settingsButton->Press();
  EXPECT_TRUE(ui->IsSettingsPanelActive()) << "the gear opens the panel";
  // Play starts the hide, and an aim right after it slows time to a tenth: the gear must
  // still be gone in its 0.75 real seconds, not linger greyed out over the aim.
  engine::Time::SetTimeScale(0.1f);
  // The gear stops taking presses at once, while the fade goes on. At 0.4 s of 0.75 it is still
  // visible, and at 0.9 s it is gone. By scaled time only 0.09 s would have passed by then, and
  // the gear would hardly have faded.
  ui->HideButtonSmoothly(0.75f);
  EXPECT_FALSE(ui->settingsButton->interactable());
  tw->StepSeconds(0.4);
  EXPECT_GT(ui->settingsButtonImage->color().a, 0.05f);
  tw->StepSeconds(0.5);
  EXPECT_NEAR(ui->settingsButtonImage->color().a, 0.0f, 0.01f);
}

// The hide is 0.1 s old when the show begins. The wait of 1 s outlasts what is left of its 0.75 s,
// so a hide still running beside the show would have pulled the alpha back towards 0 by the time
// it is checked.
TEST_F(SettingsTest, AShowStartedDuringAHideWins) {
  tw->Step();
  ui->settingsButtonImage->SetAlpha(0.3f);
  ui->HideButtonSmoothly(0.75f);
  tw->StepSeconds(0.1);
  ui->ShowButtonSmoothly(0.1f, 0.3f);
  tw->StepSeconds(1.0);
  EXPECT_TRUE(ui->settingsButton->interactable());
  EXPECT_GT(ui->settingsButtonImage->color().a, 0.25f);
}

// --- failure panel ------------------------------------------------------------------------

class SkipLevelTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    engine::Construction c;
    SceneObject* root = Widget("FailurePanel");
    ui = root->AddComponent<Game::UI::SkipLevelUI>();
    ui->panel = Widget("panel", root);
    ui->ClosePanelButton = AddButton(Widget("ClosePanelButton", ui->panel.Get()));
    ui->SkipLevelButton = AddButton(Widget("SkipLevelButton", ui->panel.Get()));
    ui->ContinueButton = AddButton(Widget("ContinueButton", ui->panel.Get()));
    // Hidden on its own, not just through its panel, so that opening the panel does not bring the
    // close control up with it.
    ui->ClosePanelButton->gameObject().SetActive(false);
    ui->panel->SetActive(false);
  }
  // Also false while the panel around the control is hidden, whatever the control's own state.
  bool CloseShown() const { return ui->ClosePanelButton->gameObject().activeInHierarchy(); }
  Game::UI::SkipLevelUI* ui = nullptr;
};

// The control is due at 2 s, so it is missing at 1.9 s and there at 2.1 s, at every time scale. At
// scale 0 a timer run by scaled time would never end. Each round hides the panel again, so the
// next one starts its own wait.
TEST_F(SkipLevelTest, CloseControlAppearsTwoRealSecondsLaterEvenWithTimeStopped) {
  tw->Step();
  for (float scale : {1.0f, 0.1f, 0.0f}) {
    SCOPED_TRACE(scale);
    engine::Time::SetTimeScale(scale);
    LevelContext::Of().skipPanel->ShowSkipLevelPanel();
    EXPECT_TRUE(ui->IsShown());
    EXPECT_FALSE(CloseShown());
    tw->StepSeconds(1.9);
    EXPECT_FALSE(CloseShown());
    tw->StepSeconds(0.2);
    EXPECT_TRUE(CloseShown());
    LevelContext::Of().skipPanel->HideSkipLevelPanel();
    EXPECT_FALSE(ui->IsShown());
  }
}

// The first round adds its handlers and then hides the panel, the second adds them again and
// leaves it open. Had the first pair survived the hide, one press would count 2 and not 1.
TEST_F(SkipLevelTest, HidingDropsTheHandlersSoTheNextFailureDoesNotDoubleThem) {
  tw->Step();
  int closes = 0, skips = 0;
  for (int failure = 0; failure < 2; ++failure) {
    LevelContext::Of().skipPanel->ShowSkipLevelPanel();
    LevelContext::Of().skipPanel->AddClosePanelListener([&] { ++closes; });
    LevelContext::Of().skipPanel->AddSkipLevelListener([&] { ++skips; });
    if (failure == 0) LevelContext::Of().skipPanel->HideSkipLevelPanel();  // e.g. after a skip
  }
  // The close control has to be up before it can be pressed below, so its two seconds are waited
  // out first.
  tw->StepSeconds(2.1);
  ui->SkipLevelButton->Press();
  EXPECT_EQ(skips, 1);
  ui->ClosePanelButton->Press();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(ui->IsShown()) << "the close control hides the panel";
  EXPECT_FALSE(CloseShown()) << "and is hidden again for the next showing";
}

// The panel is shown again at 1.5 s, so its control is due at 3.5 s. A timer left from the first
// showing would bring it up at 2 s, which the check at 2.5 s would catch. At 3.6 s it is there.
TEST_F(SkipLevelTest, AReShownPanelWaitsItsOwnTwoSecondsForTheCloseControl) {
  tw->Step();
  LevelContext::Of().skipPanel->ShowSkipLevelPanel();
  tw->StepSeconds(1.5);
  LevelContext::Of().skipPanel->HideSkipLevelPanel();
  LevelContext::Of().skipPanel->ShowSkipLevelPanel();
  tw->StepSeconds(1.0);
  EXPECT_FALSE(CloseShown());
  tw->StepSeconds(1.1);
  EXPECT_TRUE(CloseShown());
}

// --- advert panel ----------------------------------------------------------------------------

struct FakeAds : Advertising::IAdvertising {
  // The placements asked for, in order of the calls. A request without a placement is logged as an
  // empty string.
  std::vector<std::string> interstitials, rewarded;
  // Tests set these to decide what the readiness queries answer, whichever placement is asked
  // about.
  bool interstitialReady = true, rewardedReady = false;
  // Kept only so that the panel can set them and read them back. The fake never runs either one.
  Advertising::Action reward, dismiss;
  const Advertising::Action& RewardAction() const override { return reward; }
  void SetRewardAction(Advertising::Action a) override { reward = std::move(a); }
  const Advertising::Action& DismissAction() const override { return dismiss; }
  void SetDismissAction(Advertising::Action a) override { dismiss = std::move(a); }
  void ShowInterstitialAd() override { ShowInterstitialAd(""); }
  void ShowInterstitialAd(const std::string& p) override { interstitials.push_back(p); }
  bool IsInterstitialAdReady() override { return interstitialReady; }
  bool IsInterstitialAdReady(const std::string&) override { return interstitialReady; }
  void ShowRewardedAd(Advertising::Action r, Advertising::Action d) override {
    ShowRewardedAd("", r, d);
  }
  // Logs the placement and drops both callbacks, so no reward or dismissal ever follows from a
  // shown advert.
  void ShowRewardedAd(const std::string& p, Advertising::Action, Advertising::Action) override {
    rewarded.push_back(p);
  }
  bool IsRewardedAdReady() override { return rewardedReady; }
  bool IsRewardedAdReady(const std::string&) override { return rewardedReady; }
  void ShowBanner() override {}
  void HideBanner() override {}
};

class AdPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    engine::Construction c;
    SceneObject* root = Widget("AdLoadingPanel");
    panel = root->AddComponent<AdLoadingPanel>();
    // The panel works with the fixture's own fake. TearDown destroys the world before the
    // fixture's members go, so the fake outlives the panel that uses it.
    panel->ads = &ads;
    panel->panel = Widget("panel", root);
    panel->CloseAdButton = AddButton(Widget("CloseAdButton", panel->panel.Get()));
    panel->panel->SetActive(false);
  }
  FakeAds ads;
  AdLoadingPanel* panel = nullptr;
};

TEST_F(AdPanelTest, OnePanelForTheRunKeptAcrossScenes) {
  {
    engine::Construction c;
    Widget("Second")->AddComponent<AdLoadingPanel>();
  }
  // Gives the second panel the chance to remove itself before the panels are counted.
  tw->Step();
  EXPECT_EQ(AdLoadingPanel::Instance(), panel);
  EXPECT_EQ(engine::FindObjectsOfType<AdLoadingPanel>(true).size(), 1u);
  tw->world().AddSceneToBuild("Next", [](engine::Scene&) {});
  // "Next" is the only scene registered in this world, hence index 0. Loading it must leave the
  // first panel alive.
  ASSERT_TRUE(tw->world().LoadSceneNow(0));
  tw->Step();
  EXPECT_EQ(AdLoadingPanel::Instance(), panel);
}

// An advert that is not ready is dropped, not queued, so the second request adds nothing to the
// log. A delayed one is kept: its 0.5 s run out during the pause, and two steps after the pause
// ends it is shown without waiting again.
TEST_F(AdPanelTest, InterstitialsOnlyWhenReadyAndNotBeforeAPauseEnds) {
  LevelContext::Of().adPanel->ShowInterstitialAd("StageComplete");
  ads.interstitialReady = false;
  LevelContext::Of().adPanel->ShowInterstitialAd("StageComplete");
  EXPECT_EQ(ads.interstitials, std::vector<std::string>{"StageComplete"});

  ads.interstitialReady = true;
  Pause::SetPause();
  panel->ShowInterstitialAdWithDelay("StageComplete", 0.5f);
  tw->StepSeconds(1.0);
  EXPECT_EQ(ads.interstitials.size(), 1u) << "held while paused";
  Pause::OffPause();
  tw->Step(2);
  EXPECT_EQ(ads.interstitials.size(), 2u);
}

// The fake reports no rewarded advert as ready throughout, so it is the loaded event that ends the
// wait and shows the advert for the placement set beforehand. Closing the second wait clears the
// placement and the callbacks and stops the listening, so a later event adds nothing.
TEST_F(AdPanelTest, RewardedPathWaitsForTheLoadAndTheCloseControlEndsTheWait) {
  panel->Placement = "Shop";
  panel->SetActive(
      true, [] {}, [] {});
  EXPECT_TRUE(panel->IsWaitingForAd());
  EXPECT_TRUE(ads.rewarded.empty());
  Services::Sdks::AdMediation().OnRewardedLoaded("rewarded-unit");
  EXPECT_EQ(ads.rewarded, std::vector<std::string>{"Shop"});
  EXPECT_FALSE(panel->IsWaitingForAd());

  panel->SetActive(
      true, [] {}, [] {});
  EXPECT_TRUE(panel->IsWaitingForAd());
  panel->CloseAdButton->Press();
  EXPECT_FALSE(panel->IsWaitingForAd());
  EXPECT_FALSE(panel->panel->activeSelf());
  EXPECT_FALSE(ads.reward) << "callbacks handed back";
  EXPECT_EQ(panel->Placement, "");
  Services::Sdks::AdMediation().OnRewardedLoaded("rewarded-unit");
  EXPECT_EQ(ads.rewarded.size(), 1u) << "no longer listening";
}

// --- developer displays and the multi-image button -------------------------------------------

TEST_F(PanelTest, ErrorLogShowsTheHeadingAndEveryErrorOnItsOwnLine) {
  // Declared outside the block so that it can still be used once the Construction scope has
  // closed.
  ErrorLogUI* log;
  {
    engine::Construction c;
    SceneObject* o = Widget("ErrorLog");
    log = o->AddComponent<ErrorLogUI>();
    log->text = AddText(o);
  }
  for (const char* e : {"first", "second", "third"}) log->ReportError(e);
  EXPECT_EQ(log->text->text(), "Error log: \nfirst\nsecond\nthird\n");
  // Only the end of the description is checked: a space, the message and a line break. What stands
  // before them is left open.
  std::string described = ErrorLogUI::ConvertExceptionToString(std::runtime_error("boom"));
  EXPECT_NE(described.find(" boom\n"), std::string::npos);
}

// At 60 Hz, 59 frames stay under a second and leave the text blank. The interval closes on the
// first frame past one second, the 61st at about 1.017 s, so 62 steps show 61. The second interval
// closes at step 122, within the 123 taken by then, and again counts 61.
TEST_F(PanelTest, FrameCounterShowsTheFramesOfTheLastIntervalOverOneSecond) {
  DiagnosticUI* fps;
  {
    engine::Construction c;
    SceneObject* o = Widget("FPS");
    fps = o->AddComponent<DiagnosticUI>();
    fps->fpsText = AddText(o);
  }
  tw->Step(59);
  EXPECT_EQ(fps->fpsText->text(), "");
  tw->Step(3);
  EXPECT_EQ(fps->fpsText->text(), "FPS: 61") << "just over a second of 60 Hz frames";
  tw->Step(61);
  EXPECT_EQ(fps->fpsText->text(), "FPS: 61");
}

TEST_F(PanelTest, MultiImageButtonTintsEveryGraphicInRealTime) {
  MultiImageButton* button;
  std::vector<Image*> images;
  {
    engine::Construction c;
    SceneObject* o = Widget("Button");
    o->AddComponent<Image>();
    button = o->AddComponent<MultiImageButton>();
    // Only images listed in Graphics are checked. The one on the button's own object is in neither
    // list.
    for (int i = 0; i < 2; ++i) {
      images.push_back(Widget("Part", o)->AddComponent<Image>());
      button->Graphics.push_back(images.back());
    }
  }
  tw->Step();
  // With scaled time stopped, the tint can only reach its pressed colour within the 0.2 s if it
  // runs on real time.
  engine::Time::SetTimeScale(0);
  engine::ui::PointerEventData e;
  button->OnPointerDown(e);
  tw->StepSeconds(0.2);
  const engine::Color pressed = button->colors().pressedColor;
  for (Image* img : images) EXPECT_EQ(img->tint(), pressed);

  // This button works by tinting its graphics. Under another transition it throws at the next
  // change of state rather than passing over it silently.
  button->SetTransition(engine::ui::Transition::SpriteSwap);
  EXPECT_THROW(button->OnPointerUp(e), std::logic_error);
}

}  // namespace
}  // namespace panels
