#pragma once
// Measures real (unscaled) elapsed time, on an injectable clock so tests control it.
// The default clock is the runtime's real clock (Time::realtimeSinceStartup).

#include <cstdint>
#include <functional>

namespace engine {

class Stopwatch {
 public:
  using Clock = std::function<double()>;  // seconds
  Stopwatch();
  explicit Stopwatch(Clock clock) : clock_(std::move(clock)) {}

  void Start();
  void Stop();
  void Reset();
  void Restart();
  bool IsRunning() const { return running_; }
  double ElapsedSeconds() const;
  int64_t ElapsedMilliseconds() const;

 private:
  Clock clock_;
  bool running_ = false;
  double startedAt_ = 0;
  double accumulated_ = 0;
};

}  // namespace engine
