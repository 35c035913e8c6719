#pragma once
// The outside SDKs the game is running with. Until the services are installed
// (services_module.h) these are the silent ones: no adverts, no analytics, no social
// SDK, and a publisher bridge that answers as "not Android". Main thread only.

#include <memory>

#include "src/services/sdk/ad_mediation_sdk.h"
#include "src/services/sdk/analytics_sdk.h"
#include "src/services/sdk/publisher_bridge.h"
#include "src/services/sdk/social_sdk.h"

namespace Services {

class Sdks {
 public:
  static IAdMediationSdk& AdMediation();
  static IAnalyticsSdk& Analytics();
  static ISocialSdk& Social();
  static IPublisherBridge& Publisher();
  // For holders that subscribe to the SDK's notifications and must unsubscribe from the
  // same object later.
  static std::shared_ptr<IAdMediationSdk> AdMediationShared();

  static void SetAdMediation(std::shared_ptr<IAdMediationSdk> sdk);
  static void SetAnalytics(std::shared_ptr<IAnalyticsSdk> sdk);
  static void SetSocial(std::shared_ptr<ISocialSdk> sdk);
  static void SetPublisher(std::shared_ptr<IPublisherBridge> bridge);
  // Back to the silent SDKs.
  static void Reset();
};

}  // namespace Services
