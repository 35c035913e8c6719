/*
 * Keeps both game clocks in one shared state that BeginFrame advances and the other methods read
 * or adjust.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <chrono>

namespace engine {
namespace {
double MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

float Time::deltaTime() { return s_.inFixedStep ? s_.fixedDelta : s_.delta; }

void Time::SetTimeScale(float scale) { s_.timeScale = std::max(0.0f, scale); }

void Time::SetFixedDeltaTime(float dt) { s_.fixedDelta = std::max(1e-5f, dt); }

double Time::realtimeSinceStartup() {
  if (s_.simulatedRealClock) return s_.unscaledTime;
  return MonotonicSeconds() - s_.realClockOrigin;
}

void Time::Reset(bool simulatedRealClock) {
  // Also restores the default time scale, fixed step and frame count.
  s_ = State{};
  s_.simulatedRealClock = simulatedRealClock;
  s_.realClockOrigin = MonotonicSeconds();
}

void Time::BeginFrame(float realDt) {
  // A long frame is cut short for both clocks: 0.5 s becomes 1/3 s, and at time scale 0.5 scaled
  // time gains 1/6 s.
  float dt = std::clamp(realDt, 0.0f, s_.maxDelta);
  ++s_.frameCount;
  s_.unscaledDelta = dt;
  s_.delta = dt * s_.timeScale;
  s_.unscaledTime += dt;
  s_.time += s_.delta;
}

}  // namespace engine
