/*
 * Moves each ad unit through Idle, Loading, Ready and Showing on timers that count down in Tick.
 * Load, Show and InitializeSdk only set states and timers or report a display result at once; Tick
 * turns the expired timers into results. Notifications are handed to Deliver instead of being
 * called on the spot. One full-screen advert plays at a time, and showing_ holds its unit's name.
 */
#include "src/services/sdk/simulated_mediation_sdk.h"

#include <utility>

namespace Services {

SimulatedMediationSdk::SimulatedMediationSdk(MediationSimulation sim,
                                             std::shared_ptr<IStandInPresenter> presenter)
    : sim_(sim), presenter_(std::move(presenter)) {}

SimulatedMediationSdk::~SimulatedMediationSdk() {
  *alive_ = false;
  // alive_ is already false here, so a presenter that runs the close callback from inside Hide
  // cannot start EndShow on an object being destroyed.
  if (isShowing() && presenter_) presenter_->Hide();
}

// Like the real SDK, nothing starts without a key.
void SimulatedMediationSdk::InitializeSdk() {
  if (hasKey_) initTimer_ = sim_.initSeconds;
}

void SimulatedMediationSdk::Load(const std::string& adUnit, bool rewarded) {
  Unit& u = units_[adUnit];
  if (u.state == UnitState::Showing) return;  // a real SDK loads the next one after the show
  // Loading a unit that is already Ready makes it unready again until the new timer runs out.
  u.state = UnitState::Loading;
  u.rewarded = rewarded;
  u.timer = sim_.loadSeconds;
}

bool SimulatedMediationSdk::IsReady(const std::string& adUnit) const {
  auto it = units_.find(adUnit);
  return it != units_.end() && it->second.state == UnitState::Ready;
}

void SimulatedMediationSdk::Show(const std::string& adUnit, bool rewarded) {
  auto it = units_.find(adUnit);
  bool ready = it != units_.end() && it->second.state == UnitState::Ready && !isShowing();
  if (!ready || sim_.mode == AdSimulationMode::FailDisplay) {
    // A refused show uses up a Ready unit, even when the only obstacle was another advert on
    // screen; it must be loaded again.
    if (it != units_.end() && it->second.state == UnitState::Ready)
      it->second.state = UnitState::Idle;
    // In FailDisplay mode a Ready unit reports the configured code, 204 by default; a unit asked
    // for while another one plays reports -23.
    int code = ready ? sim_.errorCode : -23;  // -23: shown while not ready
    Deliver([adUnit, rewarded, code](IAdMediationSdk& sdk) {
      if (rewarded)
        sdk.OnRewardedDisplayFailed(adUnit, code);
      else
        sdk.OnInterstitialDisplayFailed(adUnit, code);
    });
    return;
  }
  it->second.state = UnitState::Showing;
  it->second.timer = sim_.showSeconds;
  showing_ = adUnit;
  if (presenter_) {
    // The presenter may keep the callback longer than this object lives, so the callback checks
    // the flag before it touches `this`.
    std::weak_ptr<bool> alive = alive_;
    presenter_->Show(rewarded ? "rewarded" : "interstitial", [this, alive] {
      if (auto a = alive.lock(); a && *a) CloseStandIn();
    });
  }
  Deliver([adUnit, rewarded](IAdMediationSdk& sdk) {
    if (rewarded)
      sdk.OnRewardedDisplayed(adUnit);
    else
      sdk.OnInterstitialDisplayed(adUnit);
  });
}

void SimulatedMediationSdk::EndShow(bool reachedEnd) {
  auto it = units_.find(showing_);
  // showing_ is emptied before Hide, so a close callback running from there sees no show in
  // progress and cannot end the same one twice.
  std::string adUnit = std::exchange(showing_, {});
  if (it == units_.end()) return;
  bool rewarded = it->second.rewarded;
  it->second.state = UnitState::Idle;
  if (presenter_) presenter_->Hide();
  // With showSeconds at 3, a rewarded advert closed after 2 seconds sends Hidden alone; left to
  // run out it sends the reward first, then Hidden. Close mode withholds the reward even at the
  // full length.
  bool reward = rewarded && reachedEnd && sim_.mode != AdSimulationMode::Close;
  Deliver([adUnit, rewarded, reward](IAdMediationSdk& sdk) {
    if (reward) sdk.OnRewardedRewardReceived(adUnit, AdReward{"coins", 1});
    if (rewarded)
      sdk.OnRewardedHidden(adUnit);
    else
      sdk.OnInterstitialHidden(adUnit);
  });
}

void SimulatedMediationSdk::CloseStandIn() {
  if (isShowing()) EndShow(false);
}

void SimulatedMediationSdk::CreateBanner(const std::string& adUnit, BannerPosition) {
  Unit& u = units_[adUnit];
  u.banner = true;
  u.state = UnitState::Loading;
  u.timer = sim_.loadSeconds;
}

void SimulatedMediationSdk::ShowBanner(const std::string& adUnit) {
  // The count check comes first because operator[] would add an entry for an unknown unit.
  if (units_.count(adUnit) && units_[adUnit].banner) bannerVisible_ = true;
}

void SimulatedMediationSdk::HideBanner(const std::string&) { bannerVisible_ = false; }

void SimulatedMediationSdk::Tick(float realSeconds) {
  // A negative timer means no start-up is pending. A countdown that lands exactly on 0 completes
  // on the next tick with time in it.
  if (initTimer_ >= 0) {
    initTimer_ -= realSeconds;
    if (initTimer_ < 0) {
      AdSdkConfiguration config{.consentDialogState = sim_.consent};
      Deliver([config](IAdMediationSdk& sdk) { sdk.OnSdkInitialized(config); });
    }
  }
  for (auto& [adUnit, u] : units_) {
    if (u.state == UnitState::Loading) {
      u.timer -= realSeconds;
      if (u.timer > 0) continue;
      // Fail mode spares banners: they load whatever the mode is.
      bool fail = sim_.mode == AdSimulationMode::Fail && !u.banner;
      u.state = fail ? UnitState::Idle : UnitState::Ready;
      // The notification runs after this loop has moved on, so it takes copies, not the loop's
      // references into the map.
      std::string unit = adUnit;
      bool rewarded = u.rewarded, banner = u.banner;
      int code = sim_.errorCode;
      Deliver([unit, rewarded, banner, fail, code](IAdMediationSdk& sdk) {
        if (banner)
          sdk.OnBannerLoaded(unit);
        else if (fail && rewarded)
          sdk.OnRewardedLoadFailed(unit, code);
        else if (fail)
          sdk.OnInterstitialLoadFailed(unit, code);
        else if (rewarded)
          sdk.OnRewardedLoaded(unit);
        else
          sdk.OnInterstitialLoaded(unit);
      });
    }
  }
  if (isShowing()) {
    Unit& u = units_[showing_];
    u.timer -= realSeconds;
    if (u.timer <= 0) EndShow(true);
  }
}

}  // namespace Services
