/*
 * Builds a headless Runtime with the modules the options and build flags select, over a data
 * folder that outlives each runtime. The constructor settles the folder and the recording vibrator
 * once, then Open creates the runtime; Relaunch repeats only Open. The destructor undoes this in
 * reverse, runtime first.
 */
#include "engine/testing/test_world.h"

#include <atomic>
#include <cstdlib>

#include <unistd.h>

#include "engine/scene/templates.h"
#if DR_HAS_ENGINE_ANIM
#include "engine/anim/animation_module.h"
#endif
#if DR_HAS_ENGINE_PHYSICS
#include "engine/physics/physics_world.h"
#endif
#if DR_HAS_ENGINE_RENDER
#include "engine/render/render_module.h"
#endif
#if DR_HAS_ENGINE_AUDIO
#include "engine/audio/audio_system.h"
#endif
#if DR_HAS_ENGINE_UI
#include "engine/ui/event_system.h"
#endif

namespace engine {

std::filesystem::path MakeTempDir(const std::string& prefix) {
  // mkdtemp replaces the six X characters in place, so the string holds the real folder name
  // afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

TestWorld::TestWorld(TestWorldOptions options) : options_(std::move(options)) {
  if (options_.dataDir.empty()) {
    dataDir_ = MakeTempDir();
    ownsDataDir_ = true;
  } else {
    dataDir_ = options_.dataDir;
  }
  auto recorder = std::make_unique<RecordingVibrator>();
  // The log is shared, so it stays readable after the recorder is moved away.
  vibrations_ = recorder->log;
  VibrationService::SetVibrator(std::move(recorder));
  Open();
}

TestWorld::~TestWorld() {
  // The runtime goes first, because its shutdown may still write to the data folder.
  runtime_.reset();
  VibrationService::SetVibrator(nullptr);
  Templates::Clear();
  if (ownsDataDir_) {
    // Taking an error code keeps a failed removal from throwing out of the destructor. A folder
    // supplied by the caller is left in place.
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
}

void TestWorld::Open() {
  RuntimeConfig cfg;
  cfg.headless = true;
  cfg.frameTime = options_.frameTime;
  cfg.seed = options_.seed;
  cfg.dataDir = dataDir_;
  runtime_ = std::make_unique<Runtime>(cfg);
#if DR_HAS_ENGINE_PHYSICS
  if (options_.physics) runtime_->AddModule<PhysicsWorld>();
#endif
#if DR_HAS_ENGINE_ANIM
  InstallAnimation(*runtime_);
#endif
  InstallRenderer();
#if DR_HAS_ENGINE_AUDIO
  if (options_.audio) AudioSystem::Install(*runtime_, {.output = AudioOutput::Null});
#endif
#if DR_HAS_ENGINE_UI
  if (options_.ui) runtime_->AddModule<ui::UiModule>();
#endif
}

#if DR_HAS_ENGINE_RENDER
// Every test runtime has a renderer, so camera hooks run as in the game; only screenshot
// tests pay for a GL context.
void TestWorld::InstallRenderer() {
  if (!options_.render) {
    runtime_->AddModule<RenderModule>();
    return;
  }
  std::string error;
  auto module = RenderModule::CreateOffscreen(options_.renderWidth, options_.renderHeight, &error);
  if (!module) throw std::runtime_error("offscreen renderer unavailable: " + error);
  runtime_->AdoptModule(std::move(module));
}
#else
void TestWorld::InstallRenderer() {}
#endif

void TestWorld::Relaunch() {
  // Needed before Open: assigning over the old runtime would construct the new one while the old
  // still had the folder open.
  runtime_.reset();
  Open();
}

}  // namespace engine
