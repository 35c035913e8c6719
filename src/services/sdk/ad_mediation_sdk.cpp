#include "src/services/sdk/ad_mediation_sdk.h"

#include <utility>

#include "src/services/sdk/main_thread_queue.h"

namespace Services {

IAdMediationSdk::IAdMediationSdk() : self_(std::make_shared<IAdMediationSdk*>(this)) {}

// The object dies on the main thread, where queued notifications are raised, so clearing
// the pointer here is seen by every notification still waiting.
IAdMediationSdk::~IAdMediationSdk() { *self_ = nullptr; }

void IAdMediationSdk::Deliver(std::function<void(IAdMediationSdk&)> raise) {
  MainThreadQueue::Shared().Post([self = self_, raise = std::move(raise)] {
    if (*self) raise(**self);
  });
}

}  // namespace Services
