/*
 * Finds or creates the four service objects and returns plain pointers to them. Each is looked up
 * before it is created, so a second call hands back the existing objects and makes no duplicates.
 */
#include "src/services/service_objects.h"

#include "engine/scene/world.h"

#include "src/services/advertising.h"
#include "src/services/analytics_manager.h"
#include "src/services/gdpr.h"
#include "src/services/service_widgets.h"
#include "src/services/social_sdk_init.h"

namespace Services {

ServiceObjects SpawnServiceObjects() {
  ServiceObjects out;
  out.analytics = AnalyticsManager::Instance.Get();
  if (!out.analytics)
    out.analytics = engine::CreateObject("AnalyticsManager")->AddComponent<AnalyticsManager>();

  out.gdpr = engine::FindObjectOfType<GDPR>();
  if (!out.gdpr) {
    engine::SceneObject* holder = engine::CreateObject("GDPR");
    out.gdpr = holder->AddComponent<GDPR>();
    // Only a holder created here gets a window; one that was found is returned without building
    // another.
    BuildConsentWindow(*out.gdpr);
    engine::DontDestroyOnLoad(holder);
  }

  out.ads = Advertising::MediationAdsComponent::Instance.Get();
  if (!out.ads)
    out.ads =
        engine::CreateObject("MediationAds")->AddComponent<Advertising::MediationAdsComponent>();

  out.social = engine::FindObjectOfType<SocialSdkInit>();
  if (!out.social) {
    engine::SceneObject* holder = engine::CreateObject("SocialSdkInit");
    out.social = holder->AddComponent<SocialSdkInit>();
    // The holder has to outlast the start-up scene; otherwise a later call would find none and
    // create a second one.
    engine::DontDestroyOnLoad(holder);
  }
  return out;
}

}  // namespace Services
