#include "src/services/sdk/sdks.h"

#include <utility>

namespace Services {
namespace {
struct Current {
  std::shared_ptr<IAdMediationSdk> ads = std::make_shared<NullAdMediationSdk>();
  std::shared_ptr<IAnalyticsSdk> analytics = std::make_shared<NullAnalyticsSdk>();
  std::shared_ptr<ISocialSdk> social = std::make_shared<NullSocialSdk>();
  std::shared_ptr<IPublisherBridge> publisher = std::make_shared<NotAndroidBridge>();
};
Current& current() {
  static Current c;
  return c;
}
}  // namespace

IAdMediationSdk& Sdks::AdMediation() { return *current().ads; }
std::shared_ptr<IAdMediationSdk> Sdks::AdMediationShared() { return current().ads; }
IAnalyticsSdk& Sdks::Analytics() { return *current().analytics; }
ISocialSdk& Sdks::Social() { return *current().social; }
IPublisherBridge& Sdks::Publisher() { return *current().publisher; }

void Sdks::SetAdMediation(std::shared_ptr<IAdMediationSdk> sdk) {
  current().ads = sdk ? std::move(sdk) : std::make_shared<NullAdMediationSdk>();
}
void Sdks::SetAnalytics(std::shared_ptr<IAnalyticsSdk> sdk) {
  current().analytics = sdk ? std::move(sdk) : std::make_shared<NullAnalyticsSdk>();
}
void Sdks::SetSocial(std::shared_ptr<ISocialSdk> sdk) {
  current().social = sdk ? std::move(sdk) : std::make_shared<NullSocialSdk>();
}
void Sdks::SetPublisher(std::shared_ptr<IPublisherBridge> bridge) {
  current().publisher = bridge ? std::move(bridge) : std::make_shared<NotAndroidBridge>();
}
void Sdks::Reset() { current() = Current{}; }

}  // namespace Services
