/*
 * Owns the save queue, world and modules, and drives them through each frame. The constructor
 * installs this object as the one current runtime and sets up the shared input, time, random and
 * settings state; the destructor undoes the installation in a fixed order. Frame runs input, fixed
 * steps, updates and rendering in sequence, while Step and StepSeconds repeat it with the
 * configured frame time. Losing focus and quitting both flush saves before they return.
 */
#include "engine/platform/runtime.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/input.h"
#include "engine/platform/save_health.h"
#include "engine/platform/save_queue.h"
#include "engine/platform/settings_store.h"

namespace engine {
namespace {
Runtime* g_runtime = nullptr;
// A frame never runs more fixed steps than this (a hitch must not snowball).
constexpr int kMaxFixedStepsPerFrame = 400;
}  // namespace

Runtime::Runtime(RuntimeConfig config)
    : config_(std::move(config)),
      saves_(std::make_unique<SaveQueue>(config_.savesOnWorker ? SaveQueue::Mode::Worker
                                                               : SaveQueue::Mode::Inline)) {
  assert(!g_runtime && "one runtime at a time");
  g_runtime = this;
  SaveQueue::Install(saves_.get());
  Time::Reset(config_.headless);
  Input::Reset();
  Screen::SetSize(config_.screenWidth, config_.screenHeight);
  if (config_.seeded)
    Random::Seed(config_.seed);
  else
    Random::SeedFromClock();
  // The override has to precede opening the settings, because DataDir::File resolves and creates
  // the folder.
  if (!config_.dataDir.empty()) DataDir::Override(config_.dataDir);
  SaveHealth::Reset();
  if (config_.openSettings) Prefs::Open(DataDir::File("settings.sqlite"), saves_.get());
}

Runtime::~Runtime() {
  // Quit() sets the same flag, so the quit broadcast happens once whichever path comes first.
  if (!quitHooksRan_) {
    quitHooksRan_ = true;
    world_.BroadcastApplicationQuit();
  }
  // Components shut down while the modules still exist, and settings close while the queue they
  // were opened with is alive. The flush comes last, so it covers saves made by both.
  world_.Shutdown();
  modules_.clear();
  if (Prefs::IsOpen()) {
    Prefs::Save();
    Prefs::Close();
  }
  saves_->Flush();
  SaveQueue::Install(nullptr);
  g_runtime = nullptr;
}

Runtime& Runtime::Current() {
  assert(g_runtime);
  return *g_runtime;
}

bool Runtime::HasCurrent() { return g_runtime != nullptr; }

void Runtime::Frame(float realDt) {
  const auto began = std::chrono::steady_clock::now();
  waited_ = 0;
  Input::BeginFrame();
  for (auto& m : modules_) m->BeginFrame();
  Time::BeginFrame(realDt);

  fixedStepsLastFrame_ = 0;
  accumulator_ += Time::state().delta;
  // The small tolerance lets a step run when rounding leaves the sum a hair short. With a step of
  // 0.02 and 0.05 accumulated, two steps run and 0.01 carries over.
  while (accumulator_ + 1e-7 >= Time::fixedDeltaTime() &&
         fixedStepsLastFrame_ < kMaxFixedStepsPerFrame) {
    // Copied because FixedUpdate could change the setting; the accumulator, clock and modules then
    // agree on this step's length.
    float step = Time::fixedDeltaTime();
    accumulator_ -= step;
    Time::state().inFixedStep = true;
    Time::state().fixedTime += step;
    world_.RunFixedUpdate();
    if (autoSimulation_ && !physicsPaused_)
      for (auto& m : modules_) m->FixedStep(step);
    Time::state().inFixedStep = false;
    ++fixedStepsLastFrame_;
    ++fixedStepCount_;
  }
  // At the cap the remaining backlog is dropped instead of carried into the next frame.
  if (fixedStepsLastFrame_ >= kMaxFixedStepsPerFrame) accumulator_ = 0;

  world_.RunStart();
  world_.RunUpdate();
  for (auto& m : modules_) m->AfterUpdate();
  world_.RunRoutines();
  world_.RunLateUpdate();
  for (auto& m : modules_) m->AfterLateUpdate();
  for (auto& m : modules_) m->Render();
  world_.EndOfFrame();
  for (auto& m : modules_) m->EndFrame();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  // A 16 ms frame that waited 0.010 s is recorded as 6 ms.
  frameStats_.Record(frameCount_++, std::max(0.0, ms - waited_ * 1000.0));
}

void Runtime::Step(int frames) {
  // A quit lets the current frame finish and stops the ones after it.
  for (int i = 0; i < frames && !quitRequested_; ++i) Frame(config_.frameTime);
}

void Runtime::StepSeconds(double seconds) {
  // Adding 0.5 rounds to the nearest frame, so a quotient just under 60 still gives 60.
  int frames = static_cast<int>(seconds / config_.frameTime + 0.5);
  Step(frames);
}

void Runtime::SetApplicationFocus(bool focus) {
  world_.BroadcastApplicationFocus(focus);
  world_.BroadcastApplicationPause(!focus);
  if (focus) return;
  // A paused phone game may be killed without another word, a hidden page discarded: what
  // the pause saved is on disk before this returns.
  if (Prefs::IsOpen()) Prefs::Save();
  saves_->Flush();
}

void Runtime::Quit() {
  if (quitHooksRan_) return;
  quitHooksRan_ = true;
  quitRequested_ = true;
  world_.BroadcastApplicationQuit();
  if (Prefs::IsOpen()) Prefs::Save();
  saves_->Flush();
}

}  // namespace engine
