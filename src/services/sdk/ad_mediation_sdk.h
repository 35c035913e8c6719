#pragma once
// The outside ad-mediation SDK: interstitial, rewarded and banner adverts by ad unit, with
// the user's consent. Implementations: the simulated desktop SDK (simulated_mediation_sdk.h),
// the Android one (see android.md), recording fakes in tests.
//
// Notifications are raised on the main thread only: an implementation reports through
// Deliver(), from any thread, and the frame loop raises the notification when it drains
// the main-thread queue. A notification that arrives after the SDK object is gone is
// dropped.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/signal.h"

namespace Services {

// What the SDK's start-up tells about consent rules for this player.
enum class ConsentDialogState { Unknown, Applies, DoesNotApply };

struct AdSdkConfiguration {
  ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

enum class BannerPosition { BottomCenter };

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

class IAdMediationSdk {
 public:
  IAdMediationSdk();
  virtual ~IAdMediationSdk();
  IAdMediationSdk(const IAdMediationSdk&) = delete;
  IAdMediationSdk& operator=(const IAdMediationSdk&) = delete;

  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void InitializeSdk() = 0;
  virtual void SetHasUserConsent(bool consent) = 0;

  virtual void LoadInterstitial(const std::string& adUnit) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnit) = 0;
  virtual void ShowInterstitial(const std::string& adUnit) = 0;

  virtual void LoadRewardedAd(const std::string& adUnit) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnit) = 0;
  virtual void ShowRewardedAd(const std::string& adUnit) = 0;

  virtual void CreateBanner(const std::string& adUnit, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnit, Rgba color) = 0;
  virtual void ShowBanner(const std::string& adUnit) = 0;
  virtual void HideBanner(const std::string& adUnit) = 0;

  // Notifications (main thread).
  engine::Signal<const AdSdkConfiguration&> OnSdkInitialized;
  engine::Signal<const std::string&> OnBannerLoaded;

  engine::Signal<const std::string&> OnInterstitialLoaded;
  engine::Signal<const std::string&, int> OnInterstitialLoadFailed;     // ad unit, error code
  engine::Signal<const std::string&, int> OnInterstitialDisplayFailed;  // ad unit, error code
  engine::Signal<const std::string&> OnInterstitialDisplayed;
  engine::Signal<const std::string&> OnInterstitialClicked;
  engine::Signal<const std::string&> OnInterstitialHidden;

  engine::Signal<const std::string&> OnRewardedLoaded;
  engine::Signal<const std::string&, int> OnRewardedLoadFailed;
  engine::Signal<const std::string&> OnRewardedDisplayed;
  engine::Signal<const std::string&> OnRewardedClicked;
  engine::Signal<const std::string&, int> OnRewardedDisplayFailed;
  engine::Signal<const std::string&> OnRewardedHidden;
  engine::Signal<const std::string&, const AdReward&> OnRewardedRewardReceived;

 protected:
  // Any thread: runs `raise` on the main thread, unless this SDK object is gone by then.
  void Deliver(std::function<void(IAdMediationSdk&)> raise);

 private:
  std::shared_ptr<IAdMediationSdk*> self_;
};

// Loads nothing and shows nothing: the SDK of a build without adverts.
class NullAdMediationSdk : public IAdMediationSdk {
 public:
  void SetSdkKey(const std::string&) override {}
  void InitializeSdk() override {}
  void SetHasUserConsent(bool) override {}
  void LoadInterstitial(const std::string&) override {}
  bool IsInterstitialReady(const std::string&) override { return false; }
  void ShowInterstitial(const std::string&) override {}
  void LoadRewardedAd(const std::string&) override {}
  bool IsRewardedAdReady(const std::string&) override { return false; }
  void ShowRewardedAd(const std::string&) override {}
  void CreateBanner(const std::string&, BannerPosition) override {}
  void SetBannerBackgroundColor(const std::string&, Rgba) override {}
  void ShowBanner(const std::string&) override {}
  void HideBanner(const std::string&) override {}
};

}  // namespace Services
