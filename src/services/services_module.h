#pragma once
// Puts the services into a runtime: reads the build settings, picks the SDKs for this
// platform and run, and hooks them into the frame loop. At the start of every frame the
// main-thread queue is drained (SDK results become notifications and callbacks there);
// at the end of every frame the desktop stand-ins advance on the real clock.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/runtime.h"

#include "src/services/sdk/ad_simulation.h"
#include "src/services/sdk/simulated_mediation_sdk.h"
#include "src/services/sdk/simulated_publisher_bridge.h"

namespace Services {

struct ServicesOptions {
  AdSimulationMode simulateAds = AdSimulationMode::Off;  // --simulate-ads
  std::filesystem::path contentDir;                      // empty: the build's content folder
  bool headless = true;                                  // no browser, no consent window
  // Receives every analytics event as its JSON line (the headless runner's trace).
  std::function<void(std::string_view)> analyticsTrace;
  std::shared_ptr<IStandInPresenter> presenter;  // empty: the full-screen overlay
  MediationSimulation mediation;                 // its mode follows simulateAds
  float videoSeconds = 2.0f;                     // simulated publisher videos
};

// Reads "--simulate-ads MODE" or "--simulate-ads=MODE" from a command line. False, with
// `error` set, for an unknown mode; other arguments are left alone.
bool ParseServicesArgs(int argc, const char* const* argv, ServicesOptions& options,
                       std::string& error);

class ServicesModule : public engine::Module {
 public:
  explicit ServicesModule(ServicesOptions options);
  ~ServicesModule() override;

  void BeginFrame() override;
  void EndFrame() override;

  const ServicesOptions& options() const { return options_; }
  // The desktop stand-ins (null when another SDK is in use).
  SimulatedMediationSdk* mediation() const { return mediation_.get(); }
  SimulatedPublisherBridge* publisher() const { return publisher_.get(); }
  // The stand-in's close control, whichever stand-in is showing.
  void CloseStandIn();
  // Empty when the build settings were read; otherwise what is wrong with them.
  const std::string& configError() const { return configError_; }

 private:
  ServicesOptions options_;
  std::shared_ptr<SimulatedMediationSdk> mediation_;
  std::shared_ptr<SimulatedPublisherBridge> publisher_;
  std::string configError_;
};

// Installs the module into `runtime` (once; a second call returns the first module).
ServicesModule* InstallServices(engine::Runtime& runtime, ServicesOptions options = {});

}  // namespace Services
