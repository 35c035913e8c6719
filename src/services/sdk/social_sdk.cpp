/*
 * Passes work to the main-thread queue together with a shared cell that holds the SDK object's
 * address. The destructor sets the cell to null, so work still queued at that point is dropped,
 * including an onInitialized callback that has not run yet.
 */
#include "src/services/sdk/social_sdk.h"

#include <utility>

#include "engine/core/log.h"

#include "src/services/sdk/main_thread_queue.h"

namespace Services {

ISocialSdk::ISocialSdk() : self_(std::make_shared<ISocialSdk*>(this)) {}
ISocialSdk::~ISocialSdk() { *self_ = nullptr; }

void ISocialSdk::Deliver(std::function<void(ISocialSdk&)> fn) {
  MainThreadQueue::Shared().Post([self = self_, fn = std::move(fn)] {
    if (*self) fn(**self);
  });
}

void LoggingSocialSdk::Init(std::function<void()> onInitialized) {
  engine::Log::Info("social sdk: init");
  Deliver([cb = std::move(onInitialized)](ISocialSdk& sdk) {
    // The cast holds because Deliver hands back the same object it was called on.
    static_cast<LoggingSocialSdk&>(sdk).initialized_ = true;
    if (cb) cb();
  });
}

void LoggingSocialSdk::ActivateApp() {
  ++activations_;
  engine::Log::Info("social sdk: app activated");
}

}  // namespace Services
