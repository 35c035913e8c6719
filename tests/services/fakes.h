/*
 * Each recorder notes what the services ask of an SDK and answers from public fields that a test
 * fills in. Calls run from the services into the recorders at once, while answers travel back
 * through Deliver and reach the services when the world is stepped. The fixture shares ownership
 * of the recorders with the SDK registry, so a test can script and inspect the very objects in
 * use.
 */
#pragma once
// Recording stand-ins for the outside SDKs, and a fixture that runs the services in a
// headless runtime with them.

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/testing/test_world.h"

#include "src/services/platform_links.h"
#include "src/services/sdk/ad_mediation_sdk.h"
#include "src/services/sdk/analytics_sdk.h"
#include "src/services/sdk/publisher_bridge.h"
#include "src/services/sdk/sdks.h"
#include "src/services/sdk/social_sdk.h"
#include "src/services/services_module.h"

namespace services_test {

class RecordingAdSdk : public Services::IAdMediationSdk {
 public:
  struct Call {
    std::string what;
    std::string adUnit;
    double time;  // scaled game time of the call
  };
  std::vector<Call> calls;
  // Readiness by ad unit, set by the test. A unit that was not set reads as false, and showing an
  // advert does not clear its flag, so a second show needs no new setup.
  std::map<std::string, bool> ready;
  std::string key;
  int consentCalls = 0;

  void SetSdkKey(const std::string& k) override { key = k; }
  void InitializeSdk() override { Record("init", ""); }
  // Counts grants only; a call with false leaves no trace.
  void SetHasUserConsent(bool c) override {
    if (c) ++consentCalls;
  }
  void LoadInterstitial(const std::string& u) override { Record("loadInterstitial", u); }
  bool IsInterstitialReady(const std::string& u) override { return ready[u]; }
  void ShowInterstitial(const std::string& u) override { Record("showInterstitial", u); }
  void LoadRewardedAd(const std::string& u) override { Record("loadRewarded", u); }
  bool IsRewardedAdReady(const std::string& u) override { return ready[u]; }
  void ShowRewardedAd(const std::string& u) override { Record("showRewarded", u); }
  void CreateBanner(const std::string& u, Services::BannerPosition) override {
    Record("createBanner", u);
  }
  void SetBannerBackgroundColor(const std::string& u, Services::Rgba c) override {
    // The alpha value alone decides the name, so a test can tell a transparent background without
    // comparing colours.
    Record(c.a == 0 ? "bannerTransparent" : "bannerColour", u);
  }
  void ShowBanner(const std::string& u) override { Record("showBanner", u); }
  void HideBanner(const std::string& u) override { Record("hideBanner", u); }

  // As the real SDK does: through the main-thread queue.
  void Post(std::function<void(IAdMediationSdk&)> raise) { Deliver(std::move(raise)); }

  std::vector<double> TimesOf(const std::string& what) const {
    std::vector<double> out;
    for (const Call& c : calls)
      if (c.what == what) out.push_back(c.time);
    return out;
  }
  // Matches the exact name across all ad units. After a start, "loadInterstitial" counts 1 and the
  // rewarded load is not included.
  int Count(const std::string& what) const { return static_cast<int>(TimesOf(what).size()); }

 private:
  void Record(const std::string& what, const std::string& unit);
};

class RecordingAnalytics : public Services::IAnalyticsSdk {
 public:
  struct Event {
    std::string name;
    Services::AnalyticsParams params;
  };
  std::vector<Event> events;
  // Counted apart from events, because an event that is reported but not sent would stay in the
  // buffer of a real SDK.
  int sends = 0;
  void ReportEvent(const std::string& name, const Services::AnalyticsParams& params) override {
    events.push_back({name, params});
  }
  void SendBuffer() override { ++sends; }
  // Returns copies in the order reported, so the result stays valid when later events make the
  // vector grow.
  std::vector<Event> Named(const std::string& name) const {
    std::vector<Event> out;
    for (const auto& e : events)
      if (e.name == name) out.push_back(e);
    return out;
  }
};

class RecordingSocial : public Services::ISocialSdk {
 public:
  bool initialized = false;
  int inits = 0, activations = 0;
  bool IsInitialized() const override { return initialized; }
  void Init(std::function<void()> done) override {
    ++inits;
    // Completion is queued and not called from Init, so callers meet the same delay as with a real
    // SDK. The flag is set before done runs, so a callback that asks IsInitialized gets true.
    Deliver([done](ISocialSdk& s) {
      static_cast<RecordingSocial&>(s).initialized = true;
      done();
    });
  }
  void ActivateApp() override { ++activations; }
};

// An Android publisher SDK with scripted answers.
class RecordingBridge : public Services::IPublisherBridge {
 public:
  struct Call {
    std::string className, method;
    Services::BridgeArgs args;
  };
  std::vector<Call> calls;
  bool android = true;
  // The answer to each integer call, whatever the class or method.
  int channel = 0;
  // Answers to string calls, keyed by method name without the class. A method that was not set
  // answers with an empty string.
  std::map<std::string, std::string> strings;

  bool IsAndroid() const override { return android; }
  void CallStatic(const std::string& c, const std::string& m,
                  const Services::BridgeArgs& a) override {
    calls.push_back({c, m, a});
  }
  int32_t CallStaticInt(const std::string& c, const std::string& m,
                        const Services::BridgeArgs& a) override {
    calls.push_back({c, m, a});
    return channel;
  }
  std::string CallStaticString(const std::string& c, const std::string& m,
                               const Services::BridgeArgs& a) override {
    calls.push_back({c, m, a});
    return strings[m];
  }
  std::shared_ptr<Services::NativeResultSink> LastProxy() const;
  std::vector<std::string> Methods() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.method);
    return out;
  }
};

// Collects the developer log while alive.
class LogCapture {
 public:
  // Registers a sink that writes into lines of this object, so the destructor has to remove it by
  // its id before lines goes away.
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines;

 private:
  int id_;
};

// A headless runtime with the services installed on the source tree's build settings and
// the recording SDKs in place of the desktop ones.
class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Puts the recording SDKs in place (again, e.g. after a relaunch).
  void InstallFakes();

  std::unique_ptr<engine::TestWorld> tw;
  Services::ServicesModule* module = nullptr;
  // InstallFakes replaces this and the other recorders with new ones, so counts start again from
  // zero and a pointer kept from before shows the old run.
  std::shared_ptr<RecordingAdSdk> ads;
  std::shared_ptr<RecordingAnalytics> analytics;
  std::shared_ptr<RecordingSocial> social;
  std::shared_ptr<RecordingBridge> bridge;
  // Read by the reachability probe at the time of asking, so changing it takes effect at once,
  // even in the middle of a test.
  bool online = true;
};

std::string ContentDir();
// The value of a parameter as text ("" when absent); integers are written in decimal.
std::string ParamText(const Services::AnalyticsParams& params, const std::string& name);

}  // namespace services_test
