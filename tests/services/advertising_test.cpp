/*
 * Drives the mediation advert service through a recording SDK on simulated time. A test raises SDK
 * callbacks with Notify, which queues them and steps the world so that the service has handled
 * them before the next line. It then checks the calls in ads, the events in analytics and the
 * caller's own callbacks. StartSdk has to run before loads are counted, because loading begins
 * once the SDK says it is up.
 */
#include "src/services/advertising.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/scene/world.h"

#include "src/services/analytics_manager.h"
#include "src/services/gdpr.h"

#include "tests/services/fakes.h"

using namespace engine;
using namespace services_test;
using Advertising::LevelPosition;
using Advertising::MediationAdsComponent;

namespace {

class AdvertisingTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // The source reads level when it is called, so a test can move the player between two shows by
    // assigning the field. It captures the fixture, which gtest destroys after each test, so
    // TearDown has to replace it.
    MediationAdsComponent::SetLevelSource([this] { return level; });
    CreateObject("Analytics")->AddComponent<AnalyticsManager>();
    service = CreateObject("Ads")->AddComponent<MediationAdsComponent>();
  }
  void TearDown() override {
    ServicesFixture::TearDown();
    MediationAdsComponent::SetLevelSource({});
  }
  // The SDK reports that it has started; the service loads one advert of each kind.
  void StartSdk(Services::ConsentDialogState consent = Services::ConsentDialogState::DoesNotApply) {
    ads->Post([consent](auto& sdk) { sdk.OnSdkInitialized({.consentDialogState = consent}); });
    tw->Step();
  }
  const std::string& I() { return MediationAdsComponent::InterstitialAdUnitId(); }
  const std::string& R() { return MediationAdsComponent::RewardedAdUnitId(); }
  // Post only queues; the Step delivers the callback. As that happens before this returns, a
  // closure may capture the caller's locals by reference.
  void Notify(std::function<void(Services::IAdMediationSdk&)> raise) {
    ads->Post(std::move(raise));
    tw->Step();
  }

  std::optional<LevelPosition> level = LevelPosition{.numLevel = 2, .currStageNumber = 3};
  MediationAdsComponent* service = nullptr;
};

TEST_F(AdvertisingTest, StartsTheSdkWithTheBuildKeyAndLoadsBothKindsOnceItIsUp) {
  EXPECT_EQ(ads->key.size(), 86u);
  EXPECT_EQ(ads->Count("init"), 1);
  EXPECT_EQ(ads->Count("loadInterstitial"), 0);
  StartSdk();
  EXPECT_EQ(ads->Count("loadInterstitial"), 1);
  EXPECT_EQ(ads->Count("loadRewarded"), 1);
  EXPECT_EQ(ads->calls.back().adUnit, R());
  EXPECT_NE(I(), R());
}

TEST_F(AdvertisingTest, FailedLoadsBackOffTwoFourEightAndASuccessResetsTheDelay) {
  // The delay doubles up to a ceiling: attempt 1 gives 2 s, 5 gives 32 s, 6 gives 64 s, and 7 and
  // 8 stay at 64 s.
  for (int attempts = 1; attempts <= 8; ++attempts)
    EXPECT_FLOAT_EQ(Advertising::RetryDelaySeconds(attempts),
                    attempts < 6 ? float(1 << attempts) : 64.f);

  StartSdk();
  auto failOnce = [&] {
    Notify([u = I()](auto& sdk) { sdk.OnInterstitialLoadFailed(u, 204); });
    return Time::time();
  };
  // The failures follow one another without a success, so the attempt count climbs 1, 2, 3. The
  // two steps bracket the deadline: for 2 s, no reload at 1.9 s and exactly one by 2.1 s.
  for (float expected : {2.f, 4.f, 8.f}) {
    int loads = ads->Count("loadInterstitial");
    double failedAt = failOnce();
    tw->StepSeconds(expected - 0.1);
    EXPECT_EQ(ads->Count("loadInterstitial"), loads) << "reloaded before " << expected << " s";
    tw->StepSeconds(0.2);
    ASSERT_EQ(ads->Count("loadInterstitial"), loads + 1) << "no reload after " << expected << " s";
    EXPECT_NEAR(ads->TimesOf("loadInterstitial").back() - failedAt, expected, 0.05);
  }
  // Without the reset the next failure would be the fourth in a row and wait 16 s, so a reload by
  // 2.1 s shows that the count began again.
  Notify([u = I()](auto& sdk) { sdk.OnInterstitialLoaded(u); });
  EXPECT_EQ(service->interstitialRetryAttempt(), 0);
  int loads = ads->Count("loadInterstitial");
  failOnce();
  tw->StepSeconds(2.1);
  EXPECT_EQ(ads->Count("loadInterstitial"), loads + 1);
}

TEST_F(AdvertisingTest, InterstitialsOnLevelOneOnlyFromStageFourAndOnLaterLevelsFromStageTwo) {
  // The rows stand on both sides of each threshold: level 1 changes between stages 3 and 4, levels
  // 2 and 5 between stages 1 and 2.
  struct Case {
    int levelNumber, stage;
    bool allowed;
  } cases[] = {{1, 0, false}, {1, 2, false}, {1, 3, false}, {1, 4, true}, {1, 7, true},
               {2, 1, false}, {2, 2, true},  {5, 2, true},  {5, 1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(Advertising::InterstitialAllowedAt({c.levelNumber, c.stage}), c.allowed)
        << "level " << c.levelNumber << " stage " << c.stage;

  StartSdk();
  ads->ready[I()] = true;
  level = LevelPosition{.numLevel = 1, .currStageNumber = 3};
  service->ShowInterstitialAd("StageComplete");
  level = std::nullopt;  // no level scene
  service->ShowInterstitialAd("StageComplete");
  EXPECT_EQ(ads->Count("showInterstitial"), 0);
  EXPECT_TRUE(analytics->events.empty()) << "a refused interstitial raises nothing";

  level = LevelPosition{.numLevel = 1, .currStageNumber = 4};
  service->ShowInterstitialAd("StageComplete");
  EXPECT_EQ(ads->Count("showInterstitial"), 1);
}

TEST_F(AdvertisingTest, InterstitialEventsCarryTheirParametersInOrder) {
  StartSdk();
  EXPECT_FALSE(service->IsInterstitialAdReady("StageComplete"));
  ads->ready[I()] = true;
  online = false;
  EXPECT_TRUE(service->IsInterstitialAdReady("StageComplete"));
  service->ShowInterstitialAd("StageComplete");
  Notify([u = I()](auto& sdk) {
    sdk.OnInterstitialDisplayed(u);
    sdk.OnInterstitialClicked(u);
    sdk.OnInterstitialHidden(u);
  });

  ASSERT_EQ(analytics->events.size(), 4u);
  using Names = std::vector<std::string>;
  const Names four{"ad_type", "placement", "result", "connection"};
  // The connection is written in two forms: the word True or False for available and started, the
  // digit 1 or 0 for watch. Offline therefore reads False twice and then 0.
  struct Expect {
    std::string name, result, connection;
  } expected[] = {{"video_ads_available", "not_available", "True"},
                  {"video_ads_available", "success", "False"},
                  {"video_ads_started", "start", "False"},
                  {"video_ads_watch", "clicked", "0"}};
  for (size_t i = 0; i < 4; ++i) {
    const auto& e = analytics->events[i];
    EXPECT_EQ(e.name, expected[i].name);
    EXPECT_EQ(e.params.Names(), four) << e.name;
    EXPECT_EQ(ParamText(e.params, "ad_type"), "interstitial");
    EXPECT_EQ(ParamText(e.params, "placement"), "StageComplete");
    EXPECT_EQ(ParamText(e.params, "result"), expected[i].result) << e.name;
    EXPECT_EQ(ParamText(e.params, "connection"), expected[i].connection) << e.name;
  }
  EXPECT_EQ(analytics->sends, 4) << "every event is sent at once";
  EXPECT_EQ(ads->Count("loadInterstitial"), 2) << "hidden reloads";
}

TEST_F(AdvertisingTest, AnAdvertNeitherDisplayedNorClickedEndsWithoutAResult) {
  StartSdk();
  ads->ready[I()] = true;
  service->ShowInterstitialAd("StageComplete");
  Notify([u = I()](auto& sdk) {
    sdk.OnInterstitialDisplayed(u);
    sdk.OnInterstitialHidden(u);
  });
  service->ShowInterstitialAd("StageComplete");  // the next one ends before it is displayed
  Notify([u = I()](auto& sdk) { sdk.OnInterstitialHidden(u); });
  auto watch = analytics->Named("video_ads_watch");
  ASSERT_EQ(watch.size(), 2u);
  EXPECT_EQ(ParamText(watch[0].params, "result"), "watched");
  // The names are compared because ParamText gives the same empty text for a missing parameter and
  // an empty one; here result has to be missing.
  EXPECT_EQ(watch[1].params.Names(),
            (std::vector<std::string>{"ad_type", "placement", "connection"}));
}

TEST_F(AdvertisingTest, BannerEndEventCarriesOnlyTypeAndResult) {
  StartSdk();
  service->InitializeBannerAds();
  EXPECT_EQ(ads->Count("createBanner"), 1);
  EXPECT_EQ(ads->Count("bannerTransparent"), 1);
  Notify([u = MediationAdsComponent::BannerAdUnitId()](auto& sdk) { sdk.OnBannerLoaded(u); });
  EXPECT_EQ(ads->Count("showBanner"), 1);
  // No hide has been raised: for a banner the watch event is already reported by the time it has
  // loaded.
  auto watch = analytics->Named("video_ads_watch");
  ASSERT_EQ(watch.size(), 1u);
  EXPECT_EQ(watch[0].params,
            (Services::AnalyticsParams{{"ad_type", "banner"}, {"result", "watched"}}));
}

// One ending of a rewarded advert: what the SDK raises before the hide, how many seconds after it
// a reward follows, and whether the reward callback or the dismissal has to run.
struct RewardCase {
  const char* name;
  std::function<void(Services::IAdMediationSdk&, const std::string&)> beforeHidden;
  double rewardDelay;  // < 0: none
  bool rewarded;
};

// gtest finds this by argument-dependent lookup when it prints the parameter; without it a failure
// would show the struct's raw bytes.
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class RewardedTest : public AdvertisingTest, public ::testing::WithParamInterface<RewardCase> {};

// The choice between the two callbacks waits a moment after the hide, because a reward may arrive
// late: 0.1 s after still counts, 0.5 s after does not.
TEST_P(RewardedTest, ExactlyOneCallbackRunsAFifthOfASecondAfterTheEnd) {
  const RewardCase& c = GetParam();
  StartSdk();
  ads->ready[R()] = true;
  int rewards = 0, dismissals = 0;
  service->ShowRewardedAd(
      "StageComplete", [&] { ++rewards; }, [&] { ++dismissals; });
  ASSERT_EQ(ads->Count("showRewarded"), 1);
  // The game is slowed before the advert ends, so the checks below show that the ending itself
  // brings back normal speed.
  Time::SetTimeScale(0.1f);
  Notify([&](auto& sdk) {
    c.beforeHidden(sdk, R());
    sdk.OnRewardedHidden(R());
  });
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  if (c.rewardDelay >= 0) {
    tw->StepSeconds(c.rewardDelay);
    Notify([](auto& sdk) {
      sdk.OnRewardedRewardReceived(MediationAdsComponent::RewardedAdUnitId(), {"coins", 1});
    });
  }
  tw->StepSeconds(0.2);
  // With a late reward more than 0.2 s has already passed and the choice may have been made, so
  // the undecided state is checked just for rows without one.
  if (c.rewardDelay < 0) {
    EXPECT_EQ(rewards + dismissals, 0) << "decided before 0.3 s";
  }
  tw->StepSeconds(1.0);
  EXPECT_EQ(rewards, c.rewarded ? 1 : 0);
  EXPECT_EQ(dismissals, c.rewarded ? 0 : 1);
  // Both stored callbacks are released after the choice, so neither can run twice or reach into
  // the locals of a caller that has returned.
  EXPECT_FALSE(service->RewardAction());
  EXPECT_FALSE(service->DismissAction());
}

// A delay of -1 means that no reward follows the hide. The last row is rewarded without a reward
// callback, because a failed display counts in the player's favour. Row names become part of the
// test names, so they must be unique and use letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Ends, RewardedTest,
    ::testing::Values(RewardCase{"ClosedEarly",
                                 [](auto& sdk, auto& u) { sdk.OnRewardedDisplayed(u); }, -1, false},
                      RewardCase{"RewardBeforeHidden",
                                 [](auto& sdk, auto& u) {
                                   sdk.OnRewardedRewardReceived(u, {"c", 1});
                                 },
                                 -1, true},
                      RewardCase{"RewardJustAfterHidden", [](auto&, auto&) {}, 0.1, true},
                      RewardCase{"RewardTooLate", [](auto&, auto&) {}, 0.5, false},
                      RewardCase{"DisplayFailedGrantsThePendingReward",
                                 [](auto& sdk, auto& u) { sdk.OnRewardedDisplayFailed(u, -1); }, -1,
                                 true}),
    [](const ::testing::TestParamInfo<RewardCase>& p) { return std::string(p.param.name); });

TEST_F(AdvertisingTest, ALateRewardDoesNotCarryOverToTheNextAdvert) {
  StartSdk();
  ads->ready[R()] = true;
  int rewards = 0, dismissals = 0;
  service->ShowRewardedAd(
      "StageComplete", [&] { ++rewards; }, [&] { ++dismissals; });
  Notify([u = R()](auto& sdk) { sdk.OnRewardedHidden(u); });
  tw->StepSeconds(1);
  // The first advert has been settled as a dismissal by now, so this reward comes too late. If it
  // were remembered, the second advert would pay out after its hide instead of giving the second
  // dismissal.
  Notify([u = R()](auto& sdk) { sdk.OnRewardedRewardReceived(u, {"coins", 1}); });
  service->ShowRewardedAd(
      "StageComplete", [&] { ++rewards; }, [&] { ++dismissals; });
  Notify([u = R()](auto& sdk) { sdk.OnRewardedHidden(u); });
  tw->StepSeconds(1);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(dismissals, 2);
}

TEST_F(AdvertisingTest, ARewardedAdvertThatIsNotReadyShowsNothingAndCallsNothing) {
  StartSdk();
  int calls = 0;
  service->ShowRewardedAd(
      "StageComplete", [&] { ++calls; }, [&] { ++calls; });
  tw->StepSeconds(1);
  EXPECT_EQ(ads->Count("showRewarded"), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(analytics->Named("video_ads_started").empty());
}

TEST_F(AdvertisingTest, RewardedWatchEventAndLoadFailureBackOff) {
  StartSdk();
  ads->ready[R()] = true;
  // Empty callbacks are allowed. The steps further down run past the moment of choice, where
  // calling an empty std::function would throw.
  service->ShowRewardedAd("StageComplete", {}, {});
  Notify([u = R()](auto& sdk) {
    sdk.OnRewardedDisplayed(u);
    sdk.OnRewardedHidden(u);
  });
  auto watch = analytics->Named("video_ads_watch");
  ASSERT_EQ(watch.size(), 1u);
  EXPECT_EQ(watch[0].params, (Services::AnalyticsParams{{"ad_type", "rewarded"},
                                                        {"placement", "StageComplete"},
                                                        {"result", "watched"},
                                                        {"connection", "1"}}));
  int loads = ads->Count("loadRewarded");
  // The second failure starts its own 4 s wait and leaves the first one's 2 s wait running, so by
  // about 2.1 s exactly one reload has happened.
  Notify([u = R()](auto& sdk) { sdk.OnRewardedLoadFailed(u, 204); });
  Notify([u = R()](auto& sdk) { sdk.OnRewardedLoadFailed(u, 204); });
  EXPECT_EQ(service->rewardedRetryAttempt(), 2);
  tw->StepSeconds(1.9);
  EXPECT_EQ(ads->Count("loadRewarded"), loads);
  tw->StepSeconds(0.2);
  EXPECT_EQ(ads->Count("loadRewarded"), loads + 1) << "the first failure's reload, 2 s later";
}

TEST_F(AdvertisingTest, ConsentWindowOpensWhenRulesApplyAndThePlayerHasNotAccepted) {
  auto* holder = CreateObject("Consent");
  auto* gdpr = holder->AddComponent<GDPR>();
  auto* window = CreateObject("Window", holder);
  window->SetActive(false);
  gdpr->gdprWindow = window;

  StartSdk(Services::ConsentDialogState::DoesNotApply);
  EXPECT_FALSE(window->activeSelf());
  StartSdk(Services::ConsentDialogState::Applies);
  EXPECT_TRUE(window->activeSelf());

  window->SetActive(false);
  gdpr->AcceptGDPR();
  StartSdk(Services::ConsentDialogState::Applies);
  EXPECT_FALSE(window->activeSelf());
}

TEST_F(AdvertisingTest, OneServiceSurvivesSceneChangesAndASecondDestroysItself) {
  auto* second = CreateObject("Ads 2")->AddComponent<MediationAdsComponent>();
  SceneObject* secondObject = &second->gameObject();
  // The reference turns empty when its object is destroyed, so it can be tested after the step,
  // when a plain pointer would dangle.
  Ref<SceneObject> secondRef(secondObject);
  tw->Step();
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(MediationAdsComponent::Instance.Get(), service);
  EXPECT_EQ(ads->Count("init"), 1);

  tw->world().AddSceneToBuild("Other", [](Scene&) {});
  tw->world().LoadScene("Other");
  tw->Step();
  EXPECT_EQ(MediationAdsComponent::Instance.Get(), service);
}

}  // namespace
