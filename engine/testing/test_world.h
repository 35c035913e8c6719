#pragma once
// The headless runtime for tests: fixed frame time, seeded random numbers, a temporary
// data folder (removed afterwards), scripted input and explicit stepping. Every module
// that is built is installed, physics with real Bullet among them.

#include <filesystem>
#include <string>

#include "engine/core/math.h"
#include "engine/platform/input.h"
#include "engine/platform/runtime.h"
#include "engine/platform/vibration.h"

namespace engine {

struct TestWorldOptions {
  float frameTime = 1.0f / 60.0f;
  uint64_t seed = 1;
  std::filesystem::path dataDir;  // empty: a fresh temporary folder
  bool physics = true;
  bool render = false;    // offscreen renderer (screenshot tests); else a null one
  int renderWidth = 320;  // offscreen surface size
  int renderHeight = 180;
  bool audio = false;  // null audio device
  bool ui = true;
};

class TestWorld {
 public:
  explicit TestWorld(TestWorldOptions options = {});
  ~TestWorld();

  Runtime& runtime() { return *runtime_; }
  World& world() { return runtime_->world(); }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  void Step(int frames = 1) { runtime_->Step(frames); }
  void StepSeconds(double seconds) { runtime_->StepSeconds(seconds); }

  // Scripted input, applied at the start of the next frame.
  void PointerDown(Vec2 p) { Input::QueuePointer(Input::PointerAction::Down, p); }
  void PointerMove(Vec2 p) { Input::QueuePointer(Input::PointerAction::Move, p); }
  void PointerUp(Vec2 p) { Input::QueuePointer(Input::PointerAction::Up, p); }
  void KeyDown(Key k) {
    Input::QueueKey(k, true);
    Input::QueueKey(k, false);
  }

  // Every vibration the game asked for while the switch was on, in milliseconds.
  const std::vector<int>& vibrations() const { return *vibrations_; }

  // Closes the runtime (quit hooks, settings saved) and starts a new one on the same
  // data folder, as a relaunch of the game would.
  void Relaunch();

 private:
  void Open();
  void InstallRenderer();

  TestWorldOptions options_;
  std::filesystem::path dataDir_;
  bool ownsDataDir_ = false;
  std::unique_ptr<Runtime> runtime_;
  std::shared_ptr<std::vector<int>> vibrations_;
};

// A fresh empty folder under the system temp folder.
std::filesystem::path MakeTempDir(const std::string& prefix = "dr-test");

}  // namespace engine
