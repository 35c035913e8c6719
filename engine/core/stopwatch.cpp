/*
 * Adds up finished runs in accumulated_ and the current one from startedAt_, so pauses do not
 * count: running from 1 to 3 s and again from 10 to 11 s reads 3 s.
 */
#include "engine/core/stopwatch.h"

#include <cmath>

#include "engine/core/time.h"

namespace engine {

Stopwatch::Stopwatch() : clock_([] { return Time::realtimeSinceStartup(); }) {}

void Stopwatch::Start() {
  if (running_) return;
  running_ = true;
  startedAt_ = clock_();
}

void Stopwatch::Stop() {
  if (!running_) return;
  accumulated_ += clock_() - startedAt_;
  running_ = false;
}

void Stopwatch::Reset() {
  running_ = false;
  accumulated_ = 0;
}

void Stopwatch::Restart() {
  // Reset must come first, because Start does nothing while running_ is set.
  Reset();
  Start();
}

double Stopwatch::ElapsedSeconds() const {
  return accumulated_ + (running_ ? clock_() - startedAt_ : 0.0);
}

int64_t Stopwatch::ElapsedMilliseconds() const {
  // Small epsilon so a frame-stepped clock at exactly 2.000 s reads 2000, not 1999.
  return static_cast<int64_t>(std::floor(ElapsedSeconds() * 1000.0 + 1e-6));
}

}  // namespace engine
