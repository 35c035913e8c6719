/*
 * Drives the on-screen service widgets by pressing their buttons and checks callbacks, stored
 * preferences and native calls. The first fixture installs the whole service module with an
 * overlay the test also holds, then spawns the shared service objects. The second builds a small
 * menu around SdkUIManager and lets the fake bridge answer for the native side. Widgets are set up
 * over frames, so the tests step the world before they read the outcome.
 */
#include <gtest/gtest.h>

#include "engine/platform/settings_store.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

#include "src/services/advertising.h"
#include "src/services/gdpr.h"
#include "src/services/sdk_ui_manager.h"
#include "src/services/service_objects.h"
#include "src/services/service_widgets.h"
#include "src/services/services_config.h"

#include "tests/services/fakes.h"

using namespace engine;
using namespace services_test;

namespace {

class ServiceWidgetsTest : public ::testing::Test {
 protected:
  void Start(Services::ServicesOptions options) {
    options.contentDir = ContentDir();
    overlay = std::make_shared<Services::StandInAdvertOverlay>();
    options.presenter = overlay;
    module = Services::InstallServices(tw.runtime(), options);
    // The opener is static and captures this fixture, so TearDown replaces it with an empty one
    // before the fixture goes.
    Services::UrlOpener::SetOpener([this](const std::string& url) { opened.push_back(url); });
    objects = Services::SpawnServiceObjects();
  }
  void TearDown() override { Services::UrlOpener::SetOpener({}); }

  TestWorld tw;
  Services::ServicesModule* module = nullptr;
  std::shared_ptr<Services::StandInAdvertOverlay> overlay;
  Services::ServiceObjects objects;
  std::vector<std::string> opened;
};

TEST_F(ServiceWidgetsTest, TheStandInAdvertCoversTheScreenUntilItsCloseControl) {
  Start({});
  tw.StepSeconds(1.5);
  int rewards = 0, dismissals = 0;
  objects.ads->ShowRewardedAd([&] { ++rewards; }, [&] { ++dismissals; });
  ASSERT_TRUE(overlay->visible());
  // One second is less than the video's length: the close press comes early, so the dismissal
  // counts and the reward does not. The second run below is left for four seconds, ends by itself
  // and pays the reward.
  tw.StepSeconds(1);
  overlay->closeButton()->Press();
  EXPECT_FALSE(overlay->visible());
  tw.StepSeconds(1);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(dismissals, 1);

  // Kept across scene changes.
  tw.world().AddSceneToBuild("Next", [](Scene&) {});
  tw.world().LoadScene("Next");
  tw.StepSeconds(1.5);
  objects.ads->ShowRewardedAd([&] { ++rewards; }, [&] { ++dismissals; });
  EXPECT_TRUE(overlay->visible());
  tw.StepSeconds(4);
  EXPECT_FALSE(overlay->visible());
  EXPECT_EQ(rewards, 1);
}

TEST_F(ServiceWidgetsTest, ConsentWindowShowsWhenRulesApplyAndItsControlsWork) {
  Start({.mediation = {.consent = Services::ConsentDialogState::Applies}});
  GDPR* gdpr = objects.gdpr;
  ASSERT_TRUE(gdpr->gdprWindow);
  EXPECT_FALSE(gdpr->gdprWindow->activeSelf());
  tw.StepSeconds(0.5);
  ASSERT_TRUE(gdpr->gdprWindow->activeSelf());

  auto buttons = gdpr->gdprWindow->GetComponentsInChildren<ui::Button>();
  ASSERT_EQ(buttons.size(), 2u);
  // The order of the buttons is not relied on: the one named AcceptButton is picked and the other
  // is taken as the privacy link. Privacy is pressed first because accepting closes the window.
  ui::Button* accept = buttons[0]->gameObject().name() == "AcceptButton" ? buttons[0] : buttons[1];
  ui::Button* privacy = accept == buttons[0] ? buttons[1] : buttons[0];
  privacy->Press();
  EXPECT_EQ(opened, std::vector<std::string>{Services::ServicesConfig::Current().privacyPolicyUrl});
  accept->Press();
  EXPECT_FALSE(gdpr->gdprWindow->activeSelf());
  EXPECT_EQ(Prefs::GetInt("gdpr_accepted"), 1);
  EXPECT_TRUE(module->mediation()->hasUserConsent());

  // A second spawn hands back the existing objects instead of building another set.
  auto again = Services::SpawnServiceObjects();
  EXPECT_EQ(again.gdpr, gdpr);
  EXPECT_EQ(again.ads, objects.ads);
  EXPECT_EQ(again.analytics, objects.analytics);
}

class SdkUITest : public ServicesFixture {
 protected:
  SdkUIManager* Build(bool withButtons) {
    auto* menu = CreateObject("Menu");
    auto* ui = menu->AddComponent<SdkUIManager>();
    ui->kefuTxt = ui::CreateWidget("Kefu", menu)->AddComponent<ui::Text>();
    ui->moreGame = ui::CreateWidget("MoreGame", menu);
    ui->privacyBtn = ui::CreateWidget("Privacy", menu);
    // With no button here the manager has to add one itself; with one it must not add a second.
    // The more-games widget is always left without.
    if (withButtons) ui->privacyBtn->AddComponent<ui::Button>();
    return ui;
  }
};

TEST_F(SdkUITest, ServiceAddressAndMoreGamesOnlyOnStoreB) {
  bridge->strings["getServiceEmail"] = "help@publisher.example";
  struct Case {
    int channelAnswer;
    bool shown;
  } cases[] = {{2, true}, {1, false}, {5, false}};
  for (const Case& c : cases) {
    bridge->channel = c.channelAnswer;
    SdkUIManager* ui = Build(c.channelAnswer == 1);
    tw->Step();
    EXPECT_EQ(ui->kefuTxt->text(), "help@publisher.example");
    EXPECT_EQ(ui->kefuTxt->gameObject().activeSelf(), c.shown) << c.channelAnswer;
    EXPECT_EQ(ui->moreGame->activeSelf(), c.shown) << c.channelAnswer;
    EXPECT_EQ(ui->privacyBtn->GetComponents<ui::Button>().size(), 1u)
        << "an existing button is kept";

    bridge->calls.clear();
    ui->privacyBtn->GetComponent<ui::Button>()->Press();
    // The widget is hidden on answers 1 and 5, so it is switched on before the press; the request
    // then goes native without a channel query.
    ui->moreGame->SetActive(true);
    ui->moreGame->GetComponent<ui::Button>()->Press();
    EXPECT_EQ(bridge->Methods(), (std::vector<std::string>{"showPrivacy", "jumpLeisureSubject"}));
  }

  auto* bare = CreateObject("Bare")->AddComponent<SdkUIManager>();
  tw->Step();  // every field absent: nothing to do
  EXPECT_TRUE(bare->hasStarted());
}

}  // namespace
