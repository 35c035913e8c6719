/*
 * Records frame times into a full history for percentiles and a ring for the recent graph. The
 * summary reorders a copy of the history on demand.
 */
#include "engine/platform/frame_stats.h"

#include <algorithm>
#include <cmath>

namespace engine {

void FrameStats::Record(int64_t frame, double ms) {
  all_.push_back(static_cast<float>(ms));
  ring_[static_cast<size_t>(next_)] = static_cast<float>(ms);
  next_ = (next_ + 1) % kRecent;
  last_ = ms;
  // The maximum starts at -1, so even a 0 ms first frame sets it; a tie keeps the earlier frame.
  if (ms > max_) {
    max_ = ms;
    slowest_ = frame;
  }
}

FrameTimeSummary FrameStats::Summarise() const {
  FrameTimeSummary s;
  s.frames = count();
  if (all_.empty()) return s;
  std::vector<float> sorted = all_;
  auto rank = [&](double p) {
    // Nearest rank: the smallest value with at least p of the frames at or below it.
    auto k = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    // With 5 frames, p = 0.50 gives ceil(2.5) = 3, hence index 2.
    k = std::clamp<size_t>(k, 1, sorted.size()) - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k), sorted.end());
    return static_cast<double>(sorted[k]);
  };
  s.p50 = rank(0.50);
  s.p90 = rank(0.90);
  s.p99 = rank(0.99);
  s.max = max_;
  s.slowestFrame = slowest_;
  return s;
}

std::array<float, FrameStats::kRecent> FrameStats::Recent() const {
  std::array<float, kRecent> out{};
  // next_ is the slot to be overwritten next, so it holds the oldest entry.
  for (int i = 0; i < kRecent; ++i)
    out[static_cast<size_t>(i)] = ring_[static_cast<size_t>((next_ + i) % kRecent)];
  return out;
}

void FrameStats::Clear() { *this = FrameStats{}; }

}  // namespace engine
