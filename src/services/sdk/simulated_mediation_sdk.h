#pragma once
// The desktop ad-mediation SDK: adverts "load" after a short delay and "play" as a
// full-screen stand-in for a few seconds (or until its close control), with load and
// display failures that can be switched on. It runs on the frame clock (Tick, real
// seconds) so that a headless run repeats exactly; its notifications still go through the
// main-thread queue, one frame late, as a real SDK's do.

#include <map>
#include <memory>
#include <string>

#include "src/services/sdk/ad_mediation_sdk.h"
#include "src/services/sdk/ad_simulation.h"

namespace Services {

struct MediationSimulation {
  AdSimulationMode mode = AdSimulationMode::Off;
  ConsentDialogState consent = ConsentDialogState::DoesNotApply;
  float initSeconds = 0.1f;
  float loadSeconds = 1.0f;
  float showSeconds = 3.0f;
  int errorCode = 204;  // "no fill"
};

class SimulatedMediationSdk : public IAdMediationSdk {
 public:
  explicit SimulatedMediationSdk(MediationSimulation sim = {},
                                 std::shared_ptr<IStandInPresenter> presenter = {});
  ~SimulatedMediationSdk() override;

  void SetSdkKey(const std::string& key) override { hasKey_ = !key.empty(); }
  void InitializeSdk() override;
  void SetHasUserConsent(bool consent) override { consent_ = consent; }

  void LoadInterstitial(const std::string& adUnit) override { Load(adUnit, false); }
  bool IsInterstitialReady(const std::string& adUnit) override { return IsReady(adUnit); }
  void ShowInterstitial(const std::string& adUnit) override { Show(adUnit, false); }
  void LoadRewardedAd(const std::string& adUnit) override { Load(adUnit, true); }
  bool IsRewardedAdReady(const std::string& adUnit) override { return IsReady(adUnit); }
  void ShowRewardedAd(const std::string& adUnit) override { Show(adUnit, true); }

  void CreateBanner(const std::string& adUnit, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string&, Rgba) override {}
  void ShowBanner(const std::string& adUnit) override;
  void HideBanner(const std::string& adUnit) override;

  // Advances the simulation by `realSeconds` (main thread, once a frame).
  void Tick(float realSeconds);
  // The stand-in's close control: ends the advert now, before any reward.
  void CloseStandIn();

  bool hasUserConsent() const { return consent_; }
  bool isShowing() const { return !showing_.empty(); }
  bool bannerVisible() const { return bannerVisible_; }
  const MediationSimulation& simulation() const { return sim_; }

 private:
  enum class UnitState { Idle, Loading, Ready, Showing };
  struct Unit {
    UnitState state = UnitState::Idle;
    bool rewarded = false;
    bool banner = false;
    float timer = 0;
  };
  void Load(const std::string& adUnit, bool rewarded);
  bool IsReady(const std::string& adUnit) const;
  void Show(const std::string& adUnit, bool rewarded);
  void EndShow(bool reachedEnd);

  MediationSimulation sim_;
  std::shared_ptr<IStandInPresenter> presenter_;
  std::map<std::string, Unit> units_;
  std::string showing_;
  float initTimer_ = -1;
  bool hasKey_ = false;
  bool consent_ = false;
  bool bannerVisible_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Services
