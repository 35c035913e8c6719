#pragma once
// How long each frame took, measured by the frame loop itself: the summary of a run
// (percentiles, the slowest frame), the last frames for the developer's graph, and the
// latest figure for whoever adapts its work to the time left (dynamic resolution).
// Time a frame spends waiting on the display (vsync) is not work and is left out.

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

struct FrameTimeSummary {
  int64_t frames = 0;
  double p50 = 0, p90 = 0, p99 = 0, max = 0;  // milliseconds
  int64_t slowestFrame = -1;                  // frame number of `max`
};

class FrameStats {
 public:
  static constexpr int kRecent = 240;  // four seconds at 60 frames per second

  void Record(int64_t frame, double milliseconds);
  // Nearest-rank percentiles over every frame recorded.
  FrameTimeSummary Summarise() const;
  int64_t count() const { return static_cast<int64_t>(all_.size()); }
  double lastMs() const { return last_; }
  // The last kRecent frames, oldest first (zeros before that many have run).
  std::array<float, kRecent> Recent() const;
  void Clear();

 private:
  std::vector<float> all_;
  std::array<float, kRecent> ring_{};
  int next_ = 0;
  double last_ = 0, max_ = -1;
  int64_t slowest_ = -1;
};

}  // namespace engine
