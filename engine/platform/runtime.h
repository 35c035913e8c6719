#pragma once
// The frame loop. One frame:
//   1. input: queued events become this frame's pointer and key states
//   2. time: unscaled dt (clamped), deltaTime = dt x timeScale
//   3. fixed steps, while the scaled accumulator holds a fixedDeltaTime:
//        FixedUpdate on every component; then, unless physics is paused, each module's
//        physics step (the physics world steps and delivers its contacts and triggers)
//   4. Start for new components, then Update on every active component
//   5. routines resume
//   6. LateUpdate
//   7. render (modules)
//   8. end of frame: reap destroyed objects, apply a pending scene load
// Engine services (physics, rendering, audio, interface) plug in as modules.
// The runtime's save queue writes the game's saves beside the frames; losing the focus
// (the phone's pause, a hidden page) and quitting wait until every save is on disk.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/frame_stats.h"
#include "engine/scene/world.h"

namespace engine {

class Module {
 public:
  virtual ~Module() = default;
  virtual void BeginFrame() {}             // after input, before time
  virtual void FixedStep(float /*dt*/) {}  // physics step slot
  virtual void AfterUpdate() {}            // after Update, before routines
  virtual void AfterLateUpdate() {}        // after LateUpdate (interface layout, audio)
  virtual void Render() {}
  virtual void EndFrame() {}  // after reaping
};

struct RuntimeConfig {
  bool headless = true;
  float frameTime = 1.0f / 60.0f;  // headless fixed frame time
  bool seeded = true;
  uint64_t seed = 1;
  std::filesystem::path dataDir;  // empty: the default data folder
  int screenWidth = 1920;
  int screenHeight = 1080;
  bool openSettings = true;  // open the settings store in the data folder
  // Saves written on the save queue's worker; false: in place, inside the frame that saves.
  bool savesOnWorker = true;
};

class SaveQueue;

class Runtime {
 public:
  explicit Runtime(RuntimeConfig config = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();
  static bool HasCurrent();

  World& world() { return world_; }
  SaveQueue& saves() { return *saves_; }
  const RuntimeConfig& config() const { return config_; }

  template <class M, class... A>
  M* AddModule(A&&... args) {
    auto m = std::make_unique<M>(std::forward<A>(args)...);
    M* raw = m.get();
    modules_.push_back(std::move(m));
    return raw;
  }
  template <class M>
  M* AdoptModule(std::unique_ptr<M> m) {
    M* raw = m.get();
    modules_.push_back(std::move(m));
    return raw;
  }
  template <class M>
  M* GetModule() const {
    for (const auto& m : modules_)
      if (auto* t = dynamic_cast<M*>(m.get())) return t;
    return nullptr;
  }

  // Runs one frame of `realDt` unscaled seconds.
  void Frame(float realDt);
  // Headless: one frame of the configured frame time.
  void Step(int frames = 1);
  void StepSeconds(double seconds);

  // The game's pause switches physics stepping off; FixedUpdate still runs.
  void SetPhysicsPaused(bool paused) { physicsPaused_ = paused; }
  bool physicsPaused() const { return physicsPaused_; }
  // Automatic physics stepping (the modelled runtime's auto-simulation switch).
  void SetAutoSimulation(bool on) { autoSimulation_ = on; }
  bool autoSimulation() const { return autoSimulation_; }
  int fixedStepsLastFrame() const { return fixedStepsLastFrame_; }
  // Every frame's own time (work, not waits on the display), by frame number from 0.
  const FrameStats& frameStats() const { return frameStats_; }
  int64_t frameCount() const { return frameCount_; }
  // A module that waited (for the display's vsync) tells the loop, so the wait is not
  // counted as the frame's work.
  void AddWaitedSeconds(double seconds) { waited_ += seconds; }
  int64_t fixedStepCount() const { return fixedStepCount_; }

  // Application hooks (platform shells raise these).
  void SetApplicationFocus(bool focus);
  void Quit();
  bool quitRequested() const { return quitRequested_; }

 private:
  RuntimeConfig config_;
  // Before the world: the world's components save while they are destroyed.
  std::unique_ptr<SaveQueue> saves_;
  World world_;
  std::vector<std::unique_ptr<Module>> modules_;
  double accumulator_ = 0;
  bool physicsPaused_ = false;
  bool autoSimulation_ = true;
  bool quitRequested_ = false;
  bool quitHooksRan_ = false;
  int fixedStepsLastFrame_ = 0;
  int64_t fixedStepCount_ = 0;
  FrameStats frameStats_;
  int64_t frameCount_ = 0;
  double waited_ = 0;
};

}  // namespace engine
