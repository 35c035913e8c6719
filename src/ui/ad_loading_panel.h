#pragma once
// The advert panel: one for the whole run, kept across scenes. It asks the advertising
// service for interstitials after won stages, and can cover the screen while a rewarded
// video loads, showing it as soon as the ad SDK reports one ready.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

namespace engine::ui {
class Button;
}
namespace Advertising {
class IAdvertising;
}
namespace Services {
class IAdMediationSdk;
}

class AdLoadingPanel : public engine::Component {
 public:
  using Callback = std::function<void()>;

  static AdLoadingPanel* Instance() { return instance_.Get(); }

  engine::Ref<engine::ui::Button> CloseAdButton;  // may be absent
  std::string Placement;
  Callback rewardAction;
  Callback dismissAction;
  // The advertising service's face; taken from the service's instance when not set.
  Advertising::IAdvertising* ads = nullptr;
  engine::Ref<engine::SceneObject> panel;

  void SetActive(bool active, Callback reward, Callback dismiss);
  void SetActivePanel(bool active);
  void HidePanel();
  void ShowInterstitialAd(const std::string& placement);
  void ShowInterstitialAdWithDelay(const std::string& placement, float delay);
  void StartWaitingForAd();
  void StopWaitingForAd();
  void OnRewardedAdLoaded(const std::string& adUnit);
  bool IsWaitingForAd() const { return waitingSdk_ != nullptr; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Enable();
  void Disable();
  // `ads`, or the advertising service's instance while it lives.
  Advertising::IAdvertising* Ads();
  engine::Routine ShowInterstitialAdWithDelayProcess(std::string placement, float delay);

  static inline engine::Ref<AdLoadingPanel> instance_;
  std::shared_ptr<Services::IAdMediationSdk> waitingSdk_;
};
