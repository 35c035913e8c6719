/*
 * Keeps one process-wide set of four SDK objects and hands out references to them. The set is
 * created on first access from the silent implementations, so the getters have something to return
 * before any setter has run. A setter given null installs the silent kind instead, which is what
 * lets the getters dereference without a check.
 */
#include "src/services/sdk/sdks.h"

#include <utility>

namespace Services {
namespace {
struct Installed {
  std::shared_ptr<IAdMediationSdk> ads = std::make_shared<NullAdMediationSdk>();
  std::shared_ptr<IAnalyticsSdk> analytics = std::make_shared<NullAnalyticsSdk>();
  std::shared_ptr<ISocialSdk> social = std::make_shared<NullSocialSdk>();
  std::shared_ptr<IPublisherBridge> publisher = std::make_shared<NotAndroidBridge>();
};
Installed& installed() {
  static Installed c;
  return c;
}
}  // namespace

IAdMediationSdk& Sdks::AdMediation() { return *installed().ads; }
// Returns a share in the ownership, so the object outlives a later SetAdMediation or Reset for as
// long as the holder keeps it; the plain reference from AdMediation() gives no such hold.
std::shared_ptr<IAdMediationSdk> Sdks::AdMediationShared() { return installed().ads; }
IAnalyticsSdk& Sdks::Analytics() { return *installed().analytics; }
ISocialSdk& Sdks::Social() { return *installed().social; }
IPublisherBridge& Sdks::Publisher() { return *installed().publisher; }

void Sdks::SetAdMediation(std::shared_ptr<IAdMediationSdk> sdk) {
  installed().ads = sdk ? std::move(sdk) : std::make_shared<NullAdMediationSdk>();
}
void Sdks::SetAnalytics(std::shared_ptr<IAnalyticsSdk> sdk) {
  installed().analytics = sdk ? std::move(sdk) : std::make_shared<NullAnalyticsSdk>();
}
void Sdks::SetSocial(std::shared_ptr<ISocialSdk> sdk) {
  installed().social = sdk ? std::move(sdk) : std::make_shared<NullSocialSdk>();
}
void Sdks::SetPublisher(std::shared_ptr<IPublisherBridge> bridge) {
  installed().publisher = bridge ? std::move(bridge) : std::make_shared<NotAndroidBridge>();
}
void Sdks::Reset() { installed() = Installed{}; }

}  // namespace Services
