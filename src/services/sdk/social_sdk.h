#pragma once
// The outside social SDK, of which the game uses the app-activation report only.

#include <functional>
#include <memory>

namespace Services {

class ISocialSdk {
 public:
  ISocialSdk();
  virtual ~ISocialSdk();
  ISocialSdk(const ISocialSdk&) = delete;
  ISocialSdk& operator=(const ISocialSdk&) = delete;

  virtual bool IsInitialized() const = 0;
  // `onInitialized` runs on the main thread once the SDK is ready.
  virtual void Init(std::function<void()> onInitialized) = 0;
  virtual void ActivateApp() = 0;

 protected:
  // Any thread: runs `fn` on the main thread unless this SDK object is gone by then.
  void Deliver(std::function<void(ISocialSdk&)> fn);

 private:
  std::shared_ptr<ISocialSdk*> self_;
};

// The desktop SDK: writes each call to the log. Initialisation completes on the next
// frame, as a real SDK's does after its start-up.
class LoggingSocialSdk : public ISocialSdk {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInitialized) override;
  void ActivateApp() override;
  int activations() const { return activations_; }

 private:
  bool initialized_ = false;
  int activations_ = 0;
};

class NullSocialSdk : public ISocialSdk {
 public:
  bool IsInitialized() const override { return true; }
  void Init(std::function<void()>) override {}
  void ActivateApp() override {}
};

}  // namespace Services
