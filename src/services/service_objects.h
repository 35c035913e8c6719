#pragma once
// The objects of the services that live for the whole run, created once in the start-up
// scene: the analytics manager, the advertising service, the consent holder with its
// window, and the social start-up call. The consent holder is created before the
// advertising service, which looks for it once the ad SDK is up.

class AnalyticsManager;
class GDPR;
class SocialSdkInit;
namespace Advertising {
class MediationAdsComponent;
}

namespace Services {

struct ServiceObjects {
  AnalyticsManager* analytics = nullptr;
  GDPR* gdpr = nullptr;
  Advertising::MediationAdsComponent* ads = nullptr;
  SocialSdkInit* social = nullptr;
};

// Creates whichever of them does not exist yet; existing ones are returned as they are.
ServiceObjects SpawnServiceObjects();

}  // namespace Services
