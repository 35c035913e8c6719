/*
 * Runs the services with their desktop advert simulation and lets simulated time decide the
 * outcome. Start picks a mode, requests go out through Sdk and MediationAdsComponent, and
 * StepSeconds carries loads, playback and retries forward. Results are read from callbacks, the
 * component's state and a recording analytics object. The tests outside the fixture feed the
 * command-line parser and the settings loader good and broken input and check the error text.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/scene/world.h"

#include "src/services/advertising.h"
#include "src/services/analytics_manager.h"
#include "src/services/qz_sdk.h"
#include "src/services/services_config.h"

#include "tests/services/fakes.h"

using namespace engine;
using namespace services_test;
using Advertising::MediationAdsComponent;
using QZ::AdState;
using Services::AdSimulationMode;

namespace {

// The desktop stand-ins, driven by the frame loop as in a headless run.
class SimulationTest : public ::testing::Test {
 protected:
  // The recorder and the level source go in after the install and before the components, so both
  // are in place when the first frame runs. The previous world must be gone already: make_unique
  // builds the new one before the assignment frees the old.
  void Start(AdSimulationMode mode) {
    tw = std::make_unique<TestWorld>();
    module =
        Services::InstallServices(tw->runtime(), {.simulateAds = mode, .contentDir = ContentDir()});
    analytics = std::make_shared<RecordingAnalytics>();
    Services::Sdks::SetAnalytics(analytics);
    MediationAdsComponent::SetLevelSource([] { return Advertising::LevelPosition{2, 2}; });
    CreateObject("Analytics")->AddComponent<AnalyticsManager>();
    service = CreateObject("Ads")->AddComponent<MediationAdsComponent>();
  }
  // Tests that start twice call this themselves and the framework calls it once more at the end;
  // resetting an empty pointer does nothing. The level source is static and would outlast the
  // test, so it is cleared here.
  void TearDown() override {
    tw.reset();
    MediationAdsComponent::SetLevelSource({});
  }
  std::unique_ptr<TestWorld> tw;
  Services::ServicesModule* module = nullptr;
  MediationAdsComponent* service = nullptr;
  std::shared_ptr<RecordingAnalytics> analytics;
};

TEST_F(SimulationTest, DefaultRunAnswersOffAndroidAndItsAdvertsLoadAndPlay) {
  Start(AdSimulationMode::Off);
  std::vector<AdState> video;
  QZ::Sdk::showVideo([&](AdState s) { video.push_back(s); });
  EXPECT_EQ(video, std::vector<AdState>{AdState::ERROR});

  EXPECT_FALSE(service->IsRewardedAdReady());
  tw->StepSeconds(1.5);
  ASSERT_TRUE(service->IsRewardedAdReady());
  ASSERT_TRUE(service->IsInterstitialAdReady());
  int rewards = 0, dismissals = 0;
  service->ShowRewardedAd(
      "StageComplete", [&] { ++rewards; }, [&] { ++dismissals; });
  EXPECT_TRUE(module->mediation()->isShowing());
  // Four seconds outlast the video. A watched video calls the reward callback and leaves the
  // dismissal callback alone.
  tw->StepSeconds(4);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(dismissals, 0);
  auto watch = analytics->Named("video_ads_watch");
  ASSERT_EQ(watch.size(), 1u);
  EXPECT_EQ(ParamText(watch[0].params, "result"), "watched");

  tw->StepSeconds(1.5);
  service->ShowInterstitialAd("StageComplete");
  tw->Step(2);
  module->CloseStandIn();  // the stand-in's close control
  tw->Step(2);
  EXPECT_FALSE(module->mediation()->isShowing());
  EXPECT_EQ(analytics->Named("video_ads_watch").size(), 2u);
}

TEST_F(SimulationTest, PublisherStandInAnswersForEachMode) {
  struct Case {
    AdSimulationMode mode;
    std::vector<AdState> answers;
  } cases[] = {{AdSimulationMode::Succeed, {AdState::SHOW, AdState::SUCC}},
               {AdSimulationMode::Close, {AdState::SHOW, AdState::CLOSE}},
               {AdSimulationMode::Fail, {AdState::ERROR}}};
  for (const Case& c : cases) {
    Start(c.mode);
    std::vector<AdState> answers;
    QZ::Sdk::showVideo([&](AdState s) { answers.push_back(s); });
    EXPECT_TRUE(answers.empty()) << "a stand-in for the native SDK answers through the frame loop";
    tw->StepSeconds(3);
    EXPECT_EQ(answers, c.answers) << ToString(c.mode);
    // Frees this mode's world while answers, which the callback refers to, still exists.
    TearDown();
  }
}

TEST_F(SimulationTest, ClosingTheStandInVideoEndsItWithoutReward) {
  Start(AdSimulationMode::Succeed);
  std::vector<AdState> answers;
  QZ::Sdk::showVideo([&](AdState s) { answers.push_back(s); });
  tw->Step(3);
  module->CloseStandIn();
  // The extra three seconds would let a full playback end, so SUCC would turn up here if closing
  // had not cancelled it.
  tw->StepSeconds(3);
  EXPECT_EQ(answers, (std::vector<AdState>{AdState::SHOW, AdState::CLOSE}));
}

TEST_F(SimulationTest, FailingLoadsBackOffAndFailingDisplaysStillGrant) {
  Start(AdSimulationMode::Fail);
  tw->StepSeconds(1.5);
  EXPECT_EQ(service->interstitialRetryAttempt(), 1);
  EXPECT_FALSE(service->IsRewardedAdReady());
  // The first failure came at about 1 s; the reload at about 3 s fails at about 4 s, so the second
  // attempt is counted by the 5 s mark.
  tw->StepSeconds(3.5);  // reload after 2 s, fails after its 1 s load
  EXPECT_EQ(service->interstitialRetryAttempt(), 2);
  TearDown();

  Start(AdSimulationMode::FailDisplay);
  tw->StepSeconds(1.5);
  int rewards = 0;
  // In this mode the load succeeds and only the display fails, and the reward is still paid.
  service->ShowRewardedAd("StageComplete", [&] { ++rewards; }, {});
  tw->StepSeconds(0.5);
  EXPECT_EQ(rewards, 1);
}

TEST(ServicesArgs, SimulateAdsModes) {
  struct Case {
    std::vector<const char*> argv;
    bool ok;
    AdSimulationMode mode;
  } cases[] = {
      {{"duskrover"}, true, AdSimulationMode::Off},
      {{"duskrover", "--headless", "--simulate-ads", "succeed"}, true, AdSimulationMode::Succeed},
      {{"duskrover", "--simulate-ads=close"}, true, AdSimulationMode::Close},
      {{"duskrover", "--simulate-ads", "fail"}, true, AdSimulationMode::Fail},
      {{"duskrover", "--simulate-ads", "fail-display"}, true, AdSimulationMode::FailDisplay},
      {{"duskrover", "--simulate-ads", "maybe"}, false, AdSimulationMode::Off},
      {{"duskrover", "--simulate-ads"}, false, AdSimulationMode::Off},
  };
  // The vectors have no closing null pointer as main's argv has, so the parser has to go by argc;
  // the last case ends on the flag with no value after it. A refused value leaves the mode Off and
  // sets the error.
  for (const Case& c : cases) {
    Services::ServicesOptions options;
    std::string error;
    bool ok =
        Services::ParseServicesArgs(static_cast<int>(c.argv.size()), c.argv.data(), options, error);
    EXPECT_EQ(ok, c.ok) << c.argv.back();
    EXPECT_EQ(options.simulateAds, c.mode) << c.argv.back();
    EXPECT_EQ(error.empty(), c.ok) << error;
  }
}

TEST(ServicesConfigFile, TheShippedSettingsAreValid) {
  auto loaded = Services::LoadServicesConfig(Services::DefaultServicesConfigFile(ContentDir()));
  ASSERT_TRUE(loaded.config) << loaded.error;
  EXPECT_EQ(loaded.config->adSdkKey.size(), 86u);
}

TEST(ServicesConfigFile, ErrorsNameTheFileAndTheFieldButNeverTheKey) {
  auto dir = MakeTempDir();
  const std::string key(86, 'k');
  // Everything but the key, so that a case can break the key alone. The third case swaps one k for
  // an exclamation mark: 85 + 1 characters keep the length at 86, and only the character is wrong.
  const std::string good =
      R"("interstitialAdUnitId": "0123456789abcdef", "rewardedAdUnitId": "fedcba9876543210",
      "bannerAdUnitId": "00112233445566aa", "privacyPolicyUrl": "https://example.org/privacy")";
  struct Case {
    std::string json, field;
  } cases[] = {
      {"{" + good + "}", "adSdkKey: missing"},
      {R"({"adSdkKey": "short-secret", )" + good + "}", "adSdkKey: must be"},
      {R"({"adSdkKey": ")" + key.substr(1) + R"(!", )" + good + "}", "adSdkKey: must be"},
      {R"({"adSdkKey": ")" + key +
           R"(", "interstitialAdUnitId": "0123456789ABCDEF", "rewardedAdUnitId": "fedcba9876543210",
        "bannerAdUnitId": "00112233445566aa", "privacyPolicyUrl": "https://example.org/privacy"})",
       "interstitialAdUnitId: must be 16 lowercase"},
      {R"({"adSdkKey": ")" + key +
           R"(", "interstitialAdUnitId": "0123456789abcdef", "rewardedAdUnitId": 5,
        "bannerAdUnitId": "00112233445566aa", "privacyPolicyUrl": "https://example.org/privacy"})",
       "rewardedAdUnitId: must be a string"},
      {R"({"adSdkKey": ")" + key +
           R"(", "interstitialAdUnitId": "0123456789abcdef", "rewardedAdUnitId": "fedcba9876543210",
        "bannerAdUnitId": "00112233445566aa", "privacyPolicyUrl": "ftp://example.org"})",
       "privacyPolicyUrl: must be"},
      {"{ not json", "not valid JSON"},
  };
  for (const Case& c : cases) {
    auto file = dir / "services.json";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded, and each case overwrites the one before.
    std::ofstream(file) << c.json;
    auto loaded = Services::LoadServicesConfig(file);
    EXPECT_FALSE(loaded.config) << c.field;
    // The part before the colon must follow the path at once: "adSdkKey: missing" gives
    // "adSdkKey". "not valid JSON" has no colon, so find returns npos and substr keeps the whole
    // text.
    EXPECT_NE(loaded.error.find(file.string() + ": " + c.field.substr(0, c.field.find(':'))),
              std::string::npos)
        << loaded.error;
    EXPECT_NE(loaded.error.find(c.field), std::string::npos) << loaded.error;
    EXPECT_EQ(loaded.error.find("short-secret"), std::string::npos)
        << "the key stays out of messages";
    // A run of 85 k's is part of both the full key and the altered one, so this one search covers
    // both.
    EXPECT_EQ(loaded.error.find(key.substr(1)), std::string::npos)
        << "the key stays out of messages";
  }
  auto missing = Services::LoadServicesConfig(dir / "absent.json");
  EXPECT_NE(missing.error.find("absent.json: cannot be read"), std::string::npos);

  // A run with broken settings keeps going without adverts.
  TestWorld tw;
  auto* module = Services::InstallServices(tw.runtime(), {.contentDir = dir});
  EXPECT_FALSE(module->configError().empty());
  EXPECT_FALSE(Services::ServicesConfig::Current().valid());
  tw.Step(3);
  std::filesystem::remove_all(dir);
}

}  // namespace
