#pragma once
// The advertising service: one long-lived object over the ad-mediation SDK. It keeps one
// interstitial and one rewarded advert loaded, retries failed loads with a growing delay
// (2, 4, 8, 16, 32, then 64 s), decides whether an interstitial may be shown at this point
// of the game, turns the SDK's notifications into one reward-or-dismiss decision per
// rewarded advert, and reports availability, start and end of every advert.
// Rewarded videos that grant continues, skips, keys and skins go through QZ::Sdk instead.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include "src/services/sdk/ad_mediation_sdk.h"

namespace Advertising {

using Action = std::function<void()>;

class IAdvertising {
 public:
  virtual ~IAdvertising() = default;
  virtual const Action& RewardAction() const = 0;
  virtual void SetRewardAction(Action action) = 0;
  virtual const Action& DismissAction() const = 0;
  virtual void SetDismissAction(Action action) = 0;
  virtual void ShowInterstitialAd() = 0;
  virtual void ShowInterstitialAd(const std::string& placement) = 0;
  virtual bool IsInterstitialAdReady() = 0;
  virtual bool IsInterstitialAdReady(const std::string& placement) = 0;
  virtual void ShowRewardedAd(Action rewardAction, Action dismissAction) = 0;
  virtual void ShowRewardedAd(const std::string& placement, Action rewardAction,
                              Action dismissAction) = 0;
  virtual bool IsRewardedAdReady() = 0;
  virtual bool IsRewardedAdReady(const std::string& placement) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
};

// Where the game stands: the level number and the 0-based stage being played.
struct LevelPosition {
  int numLevel = 1;
  int currStageNumber = 0;
};

// Interstitials are shown from the third stage on, and on the first level only from the
// fifth: CurrStageNumber >= 2 and (level > 1 or CurrStageNumber > 3).
bool InterstitialAllowedAt(const LevelPosition& at);

// The delay before reloading after `failedAttempts` consecutive failed loads.
float RetryDelaySeconds(int failedAttempts);

class MediationAdsComponent : public engine::Component, public IAdvertising {
 public:
  static inline engine::Ref<MediationAdsComponent> Instance;

  // Ad units, from the build settings.
  static const std::string& InterstitialAdUnitId();
  static const std::string& RewardedAdUnitId();
  static const std::string& BannerAdUnitId();

  // The level flow tells the service where the game stands; with no source (no level
  // scene loaded) no interstitial is available.
  using LevelSource = std::function<std::optional<LevelPosition>()>;
  static void SetLevelSource(LevelSource source);

  void OnCreate() override;
  void OnDestroy() override;

  bool NeedReward() const { return needReward_; }
  void SetNeedReward(bool value) { needReward_ = value; }
  bool InterstitialAvailable() const;
  static bool HaveConnection();

  // IAdvertising
  const Action& RewardAction() const override { return rewardAction_; }
  void SetRewardAction(Action action) override { rewardAction_ = std::move(action); }
  const Action& DismissAction() const override { return dismissAction_; }
  void SetDismissAction(Action action) override { dismissAction_ = std::move(action); }
  void ShowInterstitialAd() override;
  void ShowInterstitialAd(const std::string& placement) override;
  bool IsInterstitialAdReady() override;
  bool IsInterstitialAdReady(const std::string& placement) override;
  void ShowRewardedAd(Action rewardAction, Action dismissAction) override;
  void ShowRewardedAd(const std::string& placement, Action rewardAction,
                      Action dismissAction) override;
  bool IsRewardedAdReady() override;
  bool IsRewardedAdReady(const std::string& placement) override;
  void ShowBanner() override;
  void HideBanner() override;

  void InitializeBannerAds();
  void InitializeInterstitialAds();
  void LoadInterstitial();
  void InitializeRewardedAds();
  void LoadRewardedAd();

  int interstitialRetryAttempt() const { return interstitialRetryAttempt_; }
  int rewardedRetryAttempt() const { return rewardedRetryAttempt_; }

  // SDK notification handlers.
  void OnSdkInitializedEvent(const Services::AdSdkConfiguration& config);
  void OnBannerLoadedEvent(const std::string& adUnit);
  void OnInterstitialLoadedEvent(const std::string& adUnit);
  void OnInterstitialLoadFailedEvent(const std::string& adUnit, int errorCode);
  void OnInterstitialDisplayFailedEvent(const std::string& adUnit, int errorCode);
  void OnInterstitialDisplayedEvent(const std::string& adUnit);
  void OnInterstitialClickedEvent(const std::string& adUnit);
  void OnInterstitialHiddenEvent(const std::string& adUnit);
  void OnRewardedAdLoadedEvent(const std::string& adUnit);
  void OnRewardedAdLoadFailedEvent(const std::string& adUnit, int errorCode);
  void OnRewardedAdDisplayedEvent(const std::string& adUnit);
  void OnRewardedAdClickedEvent(const std::string& adUnit);
  void OnRewardedAdDisplayFailedEvent(const std::string& adUnit, int errorCode);
  void OnRewardedAdHiddenEvent(const std::string& adUnit);
  void OnRewardedAdReceivedRewardEvent(const std::string& adUnit, const Services::AdReward& reward);

 private:
  engine::Routine ReloadAfter(float seconds, bool rewarded);
  engine::Routine RewardOrDismiss();
  void StartRewardOrDismiss();
  void Unsubscribe();

  std::shared_ptr<Services::IAdMediationSdk> sdk_;
  bool needReward_ = false;
  Action rewardAction_;
  Action dismissAction_;
  int interstitialRetryAttempt_ = 0;
  int rewardedRetryAttempt_ = 0;
  std::optional<std::string> placement;
  std::optional<std::string> rewardedResult;
  std::optional<std::string> interstitialResult;
};

}  // namespace Advertising
