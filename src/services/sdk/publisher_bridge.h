#pragma once
// The publisher's native SDK as the game reaches it: static methods of one Android class,
// called by name with integer, string or callback-proxy arguments, answering nothing, an
// int or a string. The proxy stands for an object implementing the SDK's callback
// interface; the native side calls its OnNativeResult from any thread.
//
// Implementations: NotAndroidBridge (every desktop build by default: it is not Android, so
// the game never calls it), SimulatedPublisherBridge (--simulate-ads, a stand-in for the
// Android SDK), the Android JNI bridge (android.md), recording fakes in tests.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Services {

// The native side's view of a callback object.
class NativeResultSink {
 public:
  virtual ~NativeResultSink() = default;
  // Any thread, any number of times.
  virtual void OnNativeResult(int adState) = 0;
};

using BridgeArg = std::variant<int32_t, std::string, std::shared_ptr<NativeResultSink>>;
using BridgeArgs = std::vector<BridgeArg>;

class IPublisherBridge {
 public:
  virtual ~IPublisherBridge() = default;
  virtual bool IsAndroid() const = 0;
  // Static calls on `className`.
  virtual void CallStatic(const std::string& className, const std::string& method,
                          const BridgeArgs& args) = 0;
  virtual int32_t CallStaticInt(const std::string& className, const std::string& method,
                                const BridgeArgs& args) = 0;
  // An absent answer (a null string on the native side) reads as empty.
  virtual std::string CallStaticString(const std::string& className, const std::string& method,
                                       const BridgeArgs& args) = 0;
};

// Off Android there is no native SDK: the game checks IsAndroid() and takes its
// off-Android path, so the calls below are never made.
class NotAndroidBridge : public IPublisherBridge {
 public:
  bool IsAndroid() const override { return false; }
  void CallStatic(const std::string&, const std::string&, const BridgeArgs&) override {}
  int32_t CallStaticInt(const std::string&, const std::string&, const BridgeArgs&) override {
    return 0;
  }
  std::string CallStaticString(const std::string&, const std::string&, const BridgeArgs&) override {
    return {};
  }
};

}  // namespace Services
