/*
 * Checks that consent is stored and passed to the advert SDK, that the privacy link opens web
 * addresses only, and that the social SDK starts once and is activated on each return to the game.
 * Outside effects are caught in opened, clicks and the recording SDKs.
 */
#include <gtest/gtest.h>

#include "engine/platform/settings_store.h"
#include "engine/scene/world.h"

#include "src/services/gdpr.h"
#include "src/services/platform_links.h"
#include "src/services/services_config.h"
#include "src/services/social_sdk_init.h"

#include "tests/services/fakes.h"

using namespace engine;
using namespace services_test;

namespace {

class ConsentTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    Services::UrlOpener::SetOpener([this](const std::string& url) { opened.push_back(url); });
    GDPR::SetClickSound([this] { ++clicks; });
    Build();
  }
  void TearDown() override {
    GDPR::SetClickSound({});
    ServicesFixture::TearDown();
  }
  // Separate from SetUp because a relaunch needs a new consent object and window; both pointers
  // are replaced here.
  void Build() {
    auto* holder = CreateObject("Consent");
    gdpr = holder->AddComponent<GDPR>();
    window = CreateObject("Window", holder);
    gdpr->gdprWindow = window;
  }
  GDPR* gdpr = nullptr;
  SceneObject* window = nullptr;
  std::vector<std::string> opened;
  int clicks = 0;
};

TEST_F(ConsentTest, AcceptingStoresOneAndTellsTheAdSdkOnceAcrossRuns) {
  EXPECT_FALSE(gdpr->IsGDPRAccepted()) << "a fresh installation";
  EXPECT_FALSE(Prefs::HasKey("gdpr_accepted"));
  gdpr->OnClickAcceptButton();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(window->activeSelf());
  EXPECT_EQ(Prefs::GetInt("gdpr_accepted"), 1);
  EXPECT_EQ(ads->consentCalls, 1);
  gdpr->AcceptGDPR();
  gdpr->OnClickAcceptButton();
  EXPECT_EQ(ads->consentCalls, 1) << "accepting twice reports once";

  // Stored at once: a relaunch without any further save still knows.
  tw->Relaunch();
  // The new recorder starts with consentCalls at 0, so the 0 checked below means that the second
  // run reported nothing, not that an old count was kept.
  InstallFakes();
  Build();
  EXPECT_TRUE(gdpr->IsGDPRAccepted());
  gdpr->AcceptGDPR();
  EXPECT_EQ(ads->consentCalls, 0);
}

TEST_F(ConsentTest, AnyNonZeroStoredValueReadsAsAccepted) {
  Prefs::SetInt("gdpr_accepted", 7);
  EXPECT_TRUE(gdpr->IsGDPRAccepted());
  // Refusing writes a zero and does not remove the key; the -1 default in the next read would
  // reveal a missing one.
  gdpr->SetIsGDPRAccepted(false);
  EXPECT_EQ(Prefs::GetInt("gdpr_accepted", -1), 0);
}

TEST_F(ConsentTest, ThePrivacyLinkOpensTheBuildsAddressAndNothingElse) {
  gdpr->OpenPrivacyPolicyLink();
  EXPECT_EQ(opened, std::vector<std::string>{Services::ServicesConfig::Current().privacyPolicyUrl});
  EXPECT_TRUE(opened[0].starts_with("https://"));

  for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "https://a b",
                          "https://x\n--y", "-https://x", "https://", ""})
    EXPECT_FALSE(Services::IsWebAddress(bad)) << bad;
  auto config = Services::ServicesConfig::Current();
  // The address is checked again when the link is opened, so a bad setting leaves opened at one
  // entry.
  config.privacyPolicyUrl = "file:///etc/passwd";
  Services::ServicesConfig::SetCurrent(config);
  gdpr->OpenPrivacyPolicyLink();
  EXPECT_EQ(opened.size(), 1u);
}

class SocialTest : public ServicesFixture {};

TEST_F(SocialTest, CreationInitialisesThenActivatesAndEveryReturnActivatesAgain) {
  CreateObject("Social")->AddComponent<SocialSdkInit>();
  EXPECT_EQ(social->inits, 1);
  // Init has been called, but its completion waits in the main-thread queue, so activation cannot
  // happen before the next step.
  EXPECT_EQ(social->activations, 0);
  tw->Step();
  EXPECT_EQ(social->activations, 1) << "activation is the completion of the start-up";

  tw->runtime().SetApplicationFocus(false);
  EXPECT_EQ(social->activations, 1) << "going to the background reports nothing";
  tw->runtime().SetApplicationFocus(true);
  EXPECT_EQ(social->activations, 2);
  EXPECT_EQ(social->inits, 1);
}

}  // namespace
