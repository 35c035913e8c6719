#include "src/services/services_module.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/data_dir.h"

#include "src/services/platform_links.h"
#include "src/services/sdk/main_thread_queue.h"
#include "src/services/sdk/sdks.h"
#include "src/services/service_widgets.h"
#include "src/services/services_config.h"

namespace Services {

bool ParseServicesArgs(int argc, const char* const* argv, ServicesOptions& options,
                       std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    if (arg == "--simulate-ads") {
      if (i + 1 >= argc) {
        error = "--simulate-ads needs a mode: succeed, close, fail, fail-display or off";
        return false;
      }
      // Advancing i here consumes the mode, so the loop does not look at it again as an argument.
      value = argv[++i];
    } else if (arg.starts_with("--simulate-ads=")) {
      // 15 is the length of "--simulate-ads=", so "--simulate-ads=close" leaves "close".
      value = arg.substr(15);
    } else {
      continue;
    }
    auto mode = ParseAdSimulationMode(value);
    if (!mode) {
      error = "--simulate-ads: unknown mode \"" + std::string(value) +
              "\" (succeed, close, fail, fail-display or off)";
      return false;
    }
    options.simulateAds = *mode;
  }
  return true;
}

ServicesModule::ServicesModule(ServicesOptions options) : options_(std::move(options)) {
  ConfigResult loaded = LoadServicesConfig(DefaultServicesConfigFile(options_.contentDir));
  if (loaded.config) {
    ServicesConfig::SetCurrent(*loaded.config);
  } else {
    configError_ = loaded.error;
    // Replaces settings left by an earlier module, so valid() is false after a failed load.
    ServicesConfig::SetCurrent({});
    engine::Log::Error(configError_, " (adverts are off)");
  }

  if (!options_.presenter) options_.presenter = std::make_shared<StandInAdvertOverlay>();
  MediationSimulation sim = options_.mediation;
  // simulateAds overrides whatever mode the caller put in options_.mediation.
  sim.mode = options_.simulateAds;
  if (!options_.headless) sim.consent = ConsentDialogState::Applies;
  mediation_ = std::make_shared<SimulatedMediationSdk>(sim, options_.presenter);
  Sdks::SetAdMediation(mediation_);

  // With Off, publisher_ stays null, which is why EndFrame and CloseStandIn test it.
  if (options_.simulateAds == AdSimulationMode::Off) {
    Sdks::SetPublisher(std::make_shared<NotAndroidBridge>());
  } else {
    publisher_ = std::make_shared<SimulatedPublisherBridge>(
        options_.simulateAds, options_.videoSeconds, options_.presenter);
    Sdks::SetPublisher(publisher_);
  }

  Sdks::SetAnalytics(std::make_shared<JsonLinesAnalyticsSdk>(
      engine::DataDir::File("analytics.jsonl"), options_.analyticsTrace));
  Sdks::SetSocial(std::make_shared<LoggingSocialSdk>());
  if (!options_.headless) UrlOpener::SetOpener(&UrlOpener::DesktopOpener);
}

ServicesModule::~ServicesModule() {
  MainThreadQueue::Shared().Clear();
  Sdks::Reset();
  UrlOpener::SetOpener({});
  ServicesConfig::SetCurrent({});
}

void ServicesModule::BeginFrame() { MainThreadQueue::Shared().Drain(); }

void ServicesModule::EndFrame() {
  float dt = engine::Time::unscaledDeltaTime();
  if (mediation_) mediation_->Tick(dt);
  if (publisher_) publisher_->Tick(dt);
}

void ServicesModule::CloseStandIn() {
  if (mediation_) mediation_->CloseStandIn();
  if (publisher_) publisher_->CloseStandIn();
}

ServicesModule* InstallServices(engine::Runtime& runtime, ServicesOptions options) {
  // The options of a second call are dropped; the first module keeps its own.
  if (auto* existing = runtime.GetModule<ServicesModule>()) return existing;
  return runtime.AddModule<ServicesModule>(std::move(options));
}

}  // namespace Services
