#pragma once
// The two clocks of the game. Scaled time follows `timeScale` (slow motion); unscaled
// ("real") time does not. The runtime advances both once per frame.

#include <cstdint>

namespace engine {

struct TimeState {
  float delta = 0;
  float unscaledDelta = 0;
  float timeScale = 1;
  float fixedDelta = 0.02f;
  float maxDelta = 1.0f / 3.0f;
  double time = 0;
  double unscaledTime = 0;
  double fixedTime = 0;
  int64_t frameCount = 0;
  bool inFixedStep = false;
  bool simulatedRealClock = true;
  double realClockOrigin = 0;
};

class Time {
 public:
  // Scaled seconds of this frame (the fixed step while inside FixedUpdate).
  static float deltaTime();
  static float unscaledDeltaTime() { return s_.unscaledDelta; }
  static float timeScale() { return s_.timeScale; }
  static void SetTimeScale(float scale);
  static float fixedDeltaTime() { return s_.fixedDelta; }
  static void SetFixedDeltaTime(float dt);
  // Scaled seconds since start (at the beginning of this frame).
  static double time() { return s_.time; }
  // Unscaled seconds since start, frame-stepped.
  static double unscaledTime() { return s_.unscaledTime; }
  // The real clock stopwatches read: frame-stepped unscaled time in headless runs, the
  // monotonic clock otherwise.
  static double realtimeSinceStartup();
  static int64_t frameCount() { return s_.frameCount; }
  static float maximumDeltaTime() { return s_.maxDelta; }
  static bool inFixedStep() { return s_.inFixedStep; }

  // Runtime-side controls.
  using State = TimeState;
  static State& state() { return s_; }
  static void Reset(bool simulatedRealClock);
  // Begins a frame of `realDt` unscaled seconds (clamped to maximumDeltaTime).
  static void BeginFrame(float realDt);

 private:
  static inline State s_{};
};

}  // namespace engine
