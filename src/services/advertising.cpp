/*
 * Runs the advert cycle: load, report ready, show, then load the next one. OnCreate starts the
 * SDK, and its initialized notification subscribes the interstitial and rewarded handlers and
 * requests the first adverts. From then on the SDK's notifications drive the work: failed loads
 * are retried after a delay, while hidden adverts and failed displays lead to an immediate reload.
 * For rewarded adverts the handlers only set needReward_; RewardOrDismiss later reads it and runs
 * one of the two stored actions. The placement and result fields carry context from the show call
 * to the event sent when the advert closes.
 */
#include "src/services/advertising.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/services/analytics_manager.h"
#include "src/services/gdpr.h"
#include "src/services/platform_links.h"
#include "src/services/sdk/sdks.h"
#include "src/services/services_config.h"

namespace Advertising {
namespace {
// Held in a function-local static, so the level flow can set it before a component exists and it
// doesn't depend on the initialization order of other files.
MediationAdsComponent::LevelSource& levelSource() {
  static MediationAdsComponent::LevelSource s;
  return s;
}

// Every end or failure of an advert brings the game back to normal speed, so slow motion
// never outlives an advert. The physics step follows the time scale, as it does for every
// other change of speed in the game.
void RestoreTimeScale() {
  engine::Time::SetTimeScale(1);
  // 0.02 s is 50 physics steps per second, the step that goes with a time scale of 1.
  engine::Time::SetFixedDeltaTime(0.02f);
}

// May be null when no manager is alive, so callers test the result and skip the report.
AnalyticsManager* analytics() { return AnalyticsManager::Instance.Get(); }
}  // namespace

// Stages count from 0. Level 1, stage 2 passes the first test but fails both halves of the second,
// so no advert; level 1, stage 4 and level 2, stage 2 are both allowed.
bool InterstitialAllowedAt(const LevelPosition& at) {
  return at.currStageNumber >= 2 && (at.numLevel > 1 || at.currStageNumber > 3);
}

float RetryDelaySeconds(int failedAttempts) {
  // The exponent is capped at 6: 1 failure gives 2 s, 3 give 8 s, and 6, 7 or more give 64 s.
  return std::pow(2.0f, static_cast<float>(std::min(6, failedAttempts)));
}

const std::string& MediationAdsComponent::InterstitialAdUnitId() {
  return Services::ServicesConfig::Current().interstitialAdUnitId;
}
const std::string& MediationAdsComponent::RewardedAdUnitId() {
  return Services::ServicesConfig::Current().rewardedAdUnitId;
}
const std::string& MediationAdsComponent::BannerAdUnitId() {
  return Services::ServicesConfig::Current().bannerAdUnitId;
}

void MediationAdsComponent::SetLevelSource(LevelSource source) {
  // Replaces the source for the whole class; an empty function makes interstitials unavailable
  // again.
  levelSource() = std::move(source);
}

bool MediationAdsComponent::HaveConnection() { return Services::Reachability::IsReachable(); }

bool MediationAdsComponent::InterstitialAvailable() const {
  if (!levelSource()) return false;
  // Asked on each call, so the answer follows the current stage. The source may also return no
  // position, which counts as unavailable.
  std::optional<LevelPosition> at = levelSource()();
  return at && InterstitialAllowedAt(*at);
}

void MediationAdsComponent::OnCreate() {
  // A component that fails to claim the instance leaves here with sdk_ still null, so it never
  // subscribes or starts the SDK.
  if (!engine::ClaimSingleInstance(this, Instance)) return;
  gameObject().SetParent(nullptr);
  engine::DontDestroyOnLoad(&gameObject());
  sdk_ = Services::Sdks::AdMediationShared();
  // Subscribed before InitializeSdk, so a notification raised during that call isn't missed.
  sdk_->OnSdkInitialized.Add(this, &MediationAdsComponent::OnSdkInitializedEvent);
  sdk_->SetSdkKey(Services::ServicesConfig::Current().adSdkKey);
  sdk_->InitializeSdk();
}

void MediationAdsComponent::OnDestroy() {
  // Only the owner clears the instance; a rejected duplicate must not unregister the live one.
  if (Instance == this) Instance = nullptr;
  Unsubscribe();
}

// Drops every handler this object can have added, so the shared SDK, which may outlive it, doesn't
// call into a destroyed component. Some may never have been added, such as the banner handler when
// InitializeBannerAds didn't run. A handler added elsewhere in this class needs its matching
// removal here.
void MediationAdsComponent::Unsubscribe() {
  if (!sdk_) return;
  auto& s = *sdk_;
  s.OnSdkInitialized.Remove(this, &MediationAdsComponent::OnSdkInitializedEvent);
  s.OnBannerLoaded.Remove(this, &MediationAdsComponent::OnBannerLoadedEvent);
  s.OnInterstitialLoaded.Remove(this, &MediationAdsComponent::OnInterstitialLoadedEvent);
  s.OnInterstitialLoadFailed.Remove(this, &MediationAdsComponent::OnInterstitialLoadFailedEvent);
  s.OnInterstitialDisplayFailed.Remove(this,
                                       &MediationAdsComponent::OnInterstitialDisplayFailedEvent);
  s.OnInterstitialDisplayed.Remove(this, &MediationAdsComponent::OnInterstitialDisplayedEvent);
  s.OnInterstitialClicked.Remove(this, &MediationAdsComponent::OnInterstitialClickedEvent);
  s.OnInterstitialHidden.Remove(this, &MediationAdsComponent::OnInterstitialHiddenEvent);
  s.OnRewardedLoaded.Remove(this, &MediationAdsComponent::OnRewardedAdLoadedEvent);
  s.OnRewardedLoadFailed.Remove(this, &MediationAdsComponent::OnRewardedAdLoadFailedEvent);
  s.OnRewardedDisplayed.Remove(this, &MediationAdsComponent::OnRewardedAdDisplayedEvent);
  s.OnRewardedClicked.Remove(this, &MediationAdsComponent::OnRewardedAdClickedEvent);
  s.OnRewardedDisplayFailed.Remove(this, &MediationAdsComponent::OnRewardedAdDisplayFailedEvent);
  s.OnRewardedHidden.Remove(this, &MediationAdsComponent::OnRewardedAdHiddenEvent);
  s.OnRewardedRewardReceived.Remove(this, &MediationAdsComponent::OnRewardedAdReceivedRewardEvent);
  // Last, because s refers to the object that sdk_ holds. With sdk_ null, later load and show
  // calls do nothing.
  sdk_.reset();
}

void MediationAdsComponent::OnSdkInitializedEvent(const Services::AdSdkConfiguration& config) {
  // The consent window opens only if the SDK says consent applies, a GDPR object exists in the
  // scene and the player hasn't accepted yet.
  if (config.consentDialogState == Services::ConsentDialogState::Applies) {
    if (GDPR* gdpr = engine::FindObjectOfType<GDPR>(); gdpr && !gdpr->IsGDPRAccepted())
      gdpr->SetActiveWindow(true);
  }
  InitializeInterstitialAds();
  InitializeRewardedAds();
}

// --- banner ---

void MediationAdsComponent::InitializeBannerAds() {
  if (!sdk_) return;
  // The handler goes in before the banner is created, since it is the handler that shows the
  // banner once loaded.
  sdk_->OnBannerLoaded.Add(this, &MediationAdsComponent::OnBannerLoadedEvent);
  sdk_->CreateBanner(BannerAdUnitId(), Services::BannerPosition::BottomCenter);
  sdk_->SetBannerBackgroundColor(BannerAdUnitId(), Services::Rgba{0, 0, 0, 0});
}

void MediationAdsComponent::OnBannerLoadedEvent(const std::string&) {
  ShowBanner();
  // A banner has no placement and no connection value here, so both are left out of the event.
  if (auto* a = analytics())
    a->Event_VideoAdsWatch("banner", std::nullopt, "watched", std::nullopt);
}

void MediationAdsComponent::ShowBanner() {
  if (sdk_) sdk_->ShowBanner(BannerAdUnitId());
}
void MediationAdsComponent::HideBanner() {
  if (sdk_) sdk_->HideBanner(BannerAdUnitId());
}

// --- interstitials ---

void MediationAdsComponent::InitializeInterstitialAds() {
  if (!sdk_) return;
  auto& s = *sdk_;
  // All handlers are attached before the first load, so its success or failure reaches the retry
  // logic.
  s.OnInterstitialLoaded.Add(this, &MediationAdsComponent::OnInterstitialLoadedEvent);
  s.OnInterstitialLoadFailed.Add(this, &MediationAdsComponent::OnInterstitialLoadFailedEvent);
  s.OnInterstitialDisplayFailed.Add(this, &MediationAdsComponent::OnInterstitialDisplayFailedEvent);
  s.OnInterstitialDisplayed.Add(this, &MediationAdsComponent::OnInterstitialDisplayedEvent);
  s.OnInterstitialClicked.Add(this, &MediationAdsComponent::OnInterstitialClickedEvent);
  s.OnInterstitialHidden.Add(this, &MediationAdsComponent::OnInterstitialHiddenEvent);
  LoadInterstitial();
}

void MediationAdsComponent::LoadInterstitial() {
  if (sdk_) sdk_->LoadInterstitial(InterstitialAdUnitId());
}

void MediationAdsComponent::OnInterstitialLoadedEvent(const std::string&) {
  // The next failure starts again from the 2 s delay.
  interstitialRetryAttempt_ = 0;
}

void MediationAdsComponent::OnInterstitialLoadFailedEvent(const std::string&, int) {
  RestoreTimeScale();
  // Counted before the delay is computed, so the first failure waits 2 s rather than 1 s. Each
  // failed reload comes back here, so retries go on without a limit, at most 64 s apart.
  ++interstitialRetryAttempt_;
  StartRoutine(ReloadAfter(RetryDelaySeconds(interstitialRetryAttempt_), false));
}

void MediationAdsComponent::OnInterstitialDisplayFailedEvent(const std::string&, int) {
  RestoreTimeScale();
  // Reloads at once and leaves the retry count alone, as it counts failed loads, not failed
  // displays.
  LoadInterstitial();
}

void MediationAdsComponent::OnInterstitialDisplayedEvent(const std::string&) {
  interstitialResult = "watched";
}
void MediationAdsComponent::OnInterstitialClickedEvent(const std::string&) {
  // Overwrites "watched" when the click follows the display, so the closing event reports the
  // stronger result.
  interstitialResult = "clicked";
}

void MediationAdsComponent::OnInterstitialHiddenEvent(const std::string&) {
  RestoreTimeScale();
  // The advert just shown is used up; the next is requested now to have time to load before the
  // next show call.
  LoadInterstitial();
  if (auto* a = analytics())
    a->Event_VideoAdsWatch("interstitial", placement, interstitialResult, HaveConnection());
}

bool MediationAdsComponent::IsInterstitialAdReady() {
  return sdk_ && sdk_->IsInterstitialReady(InterstitialAdUnitId());
}

// Sends an availability event on every call. The show methods use the overload without a
// placement, so their own checks don't add to those events.
bool MediationAdsComponent::IsInterstitialAdReady(const std::string& where) {
  bool ready = IsInterstitialAdReady();
  if (auto* a = analytics())
    a->Event_VideoAdsAvailable("interstitial", where, ready ? "success" : "not_available",
                               HaveConnection());
  return ready;
}

void MediationAdsComponent::ShowInterstitialAd() {
  if (!InterstitialAvailable() || !IsInterstitialAdReady()) return;
  // Each advert reports only its own display or click.
  interstitialResult.reset();
  // sdk_ needs no test here: IsInterstitialAdReady returned true, which it can't do with a null
  // SDK.
  sdk_->ShowInterstitial(InterstitialAdUnitId());
}

void MediationAdsComponent::ShowInterstitialAd(const std::string& where) {
  // Checked before the placement and the started event, so a refused request leaves no trace; the
  // overload called below checks again.
  if (!InterstitialAvailable() || !IsInterstitialAdReady()) return;
  placement = where;
  if (auto* a = analytics())
    a->Event_VideoAdsStarted("interstitial", where, "start", HaveConnection());
  ShowInterstitialAd();
}

// --- rewarded ---

void MediationAdsComponent::InitializeRewardedAds() {
  if (!sdk_) return;
  auto& s = *sdk_;
  // As with interstitials, the handlers come before the first load.
  s.OnRewardedLoaded.Add(this, &MediationAdsComponent::OnRewardedAdLoadedEvent);
  s.OnRewardedLoadFailed.Add(this, &MediationAdsComponent::OnRewardedAdLoadFailedEvent);
  s.OnRewardedDisplayed.Add(this, &MediationAdsComponent::OnRewardedAdDisplayedEvent);
  s.OnRewardedClicked.Add(this, &MediationAdsComponent::OnRewardedAdClickedEvent);
  s.OnRewardedDisplayFailed.Add(this, &MediationAdsComponent::OnRewardedAdDisplayFailedEvent);
  s.OnRewardedHidden.Add(this, &MediationAdsComponent::OnRewardedAdHiddenEvent);
  s.OnRewardedRewardReceived.Add(this, &MediationAdsComponent::OnRewardedAdReceivedRewardEvent);
  LoadRewardedAd();
}

void MediationAdsComponent::LoadRewardedAd() {
  if (sdk_) sdk_->LoadRewardedAd(RewardedAdUnitId());
}

void MediationAdsComponent::OnRewardedAdLoadedEvent(const std::string&) {
  rewardedRetryAttempt_ = 0;
}

void MediationAdsComponent::OnRewardedAdLoadFailedEvent(const std::string&, int) {
  RestoreTimeScale();
  // A failed load counts as a reward: any stored reward action runs after the short wait in
  // RewardOrDismiss. With no action stored, the decision only clears the flag.
  needReward_ = true;
  StartRewardOrDismiss();
  ++rewardedRetryAttempt_;
  StartRoutine(ReloadAfter(RetryDelaySeconds(rewardedRetryAttempt_), true));
}

void MediationAdsComponent::OnRewardedAdDisplayFailedEvent(const std::string&, int) {
  RestoreTimeScale();
  // The player asked for the advert and it couldn't be displayed, so the reward action runs
  // instead of the dismiss action.
  needReward_ = true;
  StartRewardOrDismiss();
  LoadRewardedAd();
}

void MediationAdsComponent::OnRewardedAdDisplayedEvent(const std::string&) {
  rewardedResult = "watched";
}
void MediationAdsComponent::OnRewardedAdClickedEvent(const std::string&) {
  rewardedResult = "clicked";
}

void MediationAdsComponent::OnRewardedAdReceivedRewardEvent(const std::string&,
                                                            const Services::AdReward&) {
  RestoreTimeScale();
  // Only records that the reward was earned; the action itself waits for the decision started when
  // the advert hides.
  needReward_ = true;
  rewardedResult = "watched";
}

void MediationAdsComponent::OnRewardedAdHiddenEvent(const std::string&) {
  RestoreTimeScale();
  // Starts the delayed decision rather than deciding now. If the reward notification came earlier,
  // needReward_ is already true; if it comes within the wait, it is still seen.
  StartRewardOrDismiss();
  LoadRewardedAd();
  if (auto* a = analytics())
    a->Event_VideoAdsWatch("rewarded", placement, rewardedResult, HaveConnection());
}

bool MediationAdsComponent::IsRewardedAdReady() {
  return sdk_ && sdk_->IsRewardedAdReady(RewardedAdUnitId());
}

bool MediationAdsComponent::IsRewardedAdReady(const std::string& where) {
  bool ready = IsRewardedAdReady();
  if (auto* a = analytics())
    a->Event_VideoAdsAvailable("rewarded", where, ready ? "success" : "not_available",
                               HaveConnection());
  return ready;
}

void MediationAdsComponent::ShowRewardedAd(Action reward, Action dismiss) {
  // When no advert is ready, neither action is stored or called, so a caller that must always
  // continue has to check readiness first.
  if (!IsRewardedAdReady()) return;
  // Stored before the SDK call, because a display failure may be notified while that call is still
  // running.
  rewardAction_ = std::move(reward);
  dismissAction_ = std::move(dismiss);
  // A reward notification that came after the last advert's decision belongs to that
  // advert, not to this one.
  needReward_ = false;
  rewardedResult.reset();
  sdk_->ShowRewardedAd(RewardedAdUnitId());
}

void MediationAdsComponent::ShowRewardedAd(const std::string& where, Action reward,
                                           Action dismiss) {
  // Tested before anything is recorded, so a started event isn't sent for an advert that isn't
  // ready.
  if (!IsRewardedAdReady()) return;
  placement = where;
  if (auto* a = analytics()) a->Event_VideoAdsStarted("rewarded", where, "start", HaveConnection());
  ShowRewardedAd(std::move(reward), std::move(dismiss));
}

// --- timed sequences ---

engine::Routine MediationAdsComponent::ReloadAfter(float seconds, bool rewarded) {
  // Suspends this routine only; the game keeps running during the delay.
  co_await engine::Seconds{seconds};
  if (rewarded)
    LoadRewardedAd();
  else
    LoadInterstitial();
}

void MediationAdsComponent::StartRewardOrDismiss() { StartRoutine(RewardOrDismiss()); }

// Waits so that a reward notification arriving just after the hidden one still counts.
engine::Routine MediationAdsComponent::RewardOrDismiss() {
  co_await engine::Seconds{0.3f};
  // Taken before running, so an action that starts the next advert keeps its own callbacks.
  bool reward = std::exchange(needReward_, false);
  // Emptying the fields also makes each pair of actions run at most once: if two decisions
  // overlap, the first takes the actions and the second finds none.
  Action onReward = std::exchange(rewardAction_, nullptr);
  Action onDismiss = std::exchange(dismissAction_, nullptr);
  // One branch at most runs: true calls the reward action, false the dismiss action. The other is
  // discarded, and a reward without an action doesn't fall back to dismiss.
  if (reward) {
    if (onReward) onReward();
  } else if (onDismiss) {
    onDismiss();
  }
}

}  // namespace Advertising
