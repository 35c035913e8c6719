/*
 * Shows rewarded ads behind a panel, and interstitials without it. Opening the panel stores the
 * callbacks, then either shows the ad for Placement or waits for the mediation service to report
 * one loaded. Closing it ends the wait, clears the callbacks and empties Placement, so Placement
 * has to be set before each opening. A single panel survives scene changes and is reached by other
 * code through the level context.
 */
#include "src/ui/ad_loading_panel.h"

#include <utility>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"

#include "src/game/game_events.h"
#include "src/game/level_context.h"
#include "src/services/advertising.h"
#include "src/services/sdk/sdks.h"

using engine::NextFrame;
using engine::Routine;
using engine::Seconds;

namespace {
class AdPanelBinding final : public IAdLoadingPanel {
 public:
  explicit AdPanelBinding(AdLoadingPanel& ui) : ui_(ui) {}
  void ShowInterstitialAd(const std::string& placement) override {
    ui_.ShowInterstitialAd(placement);
  }
  void HideAdLoadingPanel() override { ui_.HidePanel(); }

 private:
  AdLoadingPanel& ui_;
};
}  // namespace

void AdLoadingPanel::OnCreate() {
  // A duplicate leaves before it can replace the instance or the binding below.
  if (instance_) {
    engine::Destroy(&gameObject());
    return;
  }
  instance_ = this;
  engine::SceneObject* root = &gameObject();
  if (root->parent()) root->SetParent(nullptr);
  engine::DontDestroyOnLoad(root);
  // The adapter is tied to this panel's lifetime: after the panel is destroyed, calls through
  // adPanel fall to the interface's own empty answers.
  LevelContext::Of().adPanel.Own(std::make_unique<AdPanelBinding>(*this), this);
}

void AdLoadingPanel::OnDestroy() {
  // Without this the mediation service would keep a subscription to a destroyed panel.
  StopWaitingForAd();
  if (instance_.Get() == this) instance_ = nullptr;
}

Advertising::IAdvertising* AdLoadingPanel::Ads() {
  if (ads) return ads;
  return Advertising::MediationAdsComponent::Instance.Get();
}

void AdLoadingPanel::SetActive(bool active, Callback reward, Callback dismiss) {
  // Stored before activation, because Enable reads both callbacks at once.
  rewardAction = std::move(reward);
  dismissAction = std::move(dismiss);
  SetActivePanel(active);
}

void AdLoadingPanel::SetActivePanel(bool active) {
  if (panel) panel->SetActive(active);
  if (active)
    Enable();
  else
    Disable();
}

void AdLoadingPanel::Enable() {
  Advertising::IAdvertising* a = Ads();
  // Without an ad service nothing is shown or awaited, but the close button still works.
  if (a) {
    a->SetRewardAction(rewardAction);
    a->SetDismissAction(dismissAction);
    if (a->IsRewardedAdReady(Placement))
      a->ShowRewardedAd(Placement, rewardAction, dismissAction);
    else
      StartWaitingForAd();
  }
  if (CloseAdButton) CloseAdButton->onClick.Add(this, &AdLoadingPanel::HidePanel);
}

void AdLoadingPanel::Disable() {
  StopWaitingForAd();
  if (CloseAdButton) CloseAdButton->onClick.Remove(this, &AdLoadingPanel::HidePanel);
  if (Advertising::IAdvertising* a = Ads()) {
    a->SetRewardAction(nullptr);
    a->SetDismissAction(nullptr);
  }
  Placement.clear();
}

void AdLoadingPanel::HidePanel() {
  rewardAction = nullptr;
  dismissAction = nullptr;
  SetActivePanel(false);
}

void AdLoadingPanel::StartWaitingForAd() {
  if (waitingSdk_) return;
  // The service is kept so that the later Remove reaches the same object that Add did. A non-null
  // value also marks a wait in progress, which prevents a double subscription.
  waitingSdk_ = Services::Sdks::AdMediationShared();
  if (waitingSdk_) waitingSdk_->OnRewardedLoaded.Add(this, &AdLoadingPanel::OnRewardedAdLoaded);
}

void AdLoadingPanel::StopWaitingForAd() {
  if (!waitingSdk_) return;
  waitingSdk_->OnRewardedLoaded.Remove(this, &AdLoadingPanel::OnRewardedAdLoaded);
  waitingSdk_.reset();
}

void AdLoadingPanel::OnRewardedAdLoaded(const std::string&) {
  if (Advertising::IAdvertising* a = Ads())
    a->ShowRewardedAd(Placement, rewardAction, dismissAction);
  // One loaded ad ends the wait, so later load reports do not show another.
  StopWaitingForAd();
}

void AdLoadingPanel::ShowInterstitialAd(const std::string& placement) {
  Advertising::IAdvertising* a = Ads();
  if (a && a->IsInterstitialAdReady(placement)) a->ShowInterstitialAd(placement);
}

void AdLoadingPanel::ShowInterstitialAdWithDelay(const std::string& placement, float delay) {
  StartRoutine(ShowInterstitialAdWithDelayProcess(placement, delay));
}

// The placement is taken by value because the routine outlives the caller's string. The delay runs
// first, then any pause still in force is waited out frame by frame.
Routine AdLoadingPanel::ShowInterstitialAdWithDelayProcess(std::string placement, float delay) {
  co_await Seconds{delay};
  while (Pause::IsPause()) co_await NextFrame{};
  ShowInterstitialAd(placement);
}
