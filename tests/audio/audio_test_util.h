#pragma once
// Small clips and measurements shared by the audio tests.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"

namespace audiotest {

constexpr int kRate = 48000;

// A constant level: resampling and gains act on it exactly, so sums can be checked.
inline engine::AudioClipPtr Level(float value, float seconds, int rate = kRate) {
  return engine::MakeClip("level", rate, 1,
                          std::vector<float>(static_cast<size_t>(seconds * rate), value));
}

inline engine::AudioClipPtr Sine(float freq, float seconds, float amp = 0.5f, int rate = kRate) {
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = amp * std::sin(6.2831853f * freq * static_cast<float>(i) / static_cast<float>(rate));
  return engine::MakeClip("sine", rate, 1, std::move(s));
}

// Renders `frames` stereo frames; returns the left channel.
inline std::vector<float> RenderLeft(engine::Mixer& m, int frames) {
  std::vector<float> stereo(static_cast<size_t>(frames) * 2);
  for (int done = 0; done < frames;) {
    int n = std::min(512, frames - done);
    m.Render(stereo.data() + static_cast<size_t>(done) * 2, n);
    done += n;
  }
  std::vector<float> left(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    left[static_cast<size_t>(i)] = stereo[static_cast<size_t>(i) * 2];
  return left;
}

// Index one past the last frame louder than `threshold` (0 for silence).
inline int SoundingLength(const std::vector<float>& s, float threshold = 1e-4f) {
  for (size_t i = s.size(); i-- > 0;)
    if (std::fabs(s[i]) > threshold) return static_cast<int>(i + 1);
  return 0;
}

// Fundamental frequency of s[from, to): the shortest lag at which the signal matches
// itself (autocorrelation), refined between samples.
inline float Frequency(const std::vector<float>& s, int from, int to, int rate = kRate) {
  const int minLag = rate / 4000, maxLag = std::min(rate / 40, (to - from) / 2);
  std::vector<double> r(static_cast<size_t>(maxLag) + 2, 0.0);
  double best = 0;
  for (int lag = minLag; lag <= maxLag + 1; ++lag) {
    double sum = 0;
    for (int i = from; i + lag < to; ++i)
      sum += static_cast<double>(s[static_cast<size_t>(i)]) * s[static_cast<size_t>(i + lag)];
    r[static_cast<size_t>(lag)] = sum / (to - from - lag);
    best = std::max(best, r[static_cast<size_t>(lag)]);
  }
  for (int lag = minLag + 1; lag <= maxLag; ++lag) {
    double a = r[static_cast<size_t>(lag - 1)], b = r[static_cast<size_t>(lag)],
           c = r[static_cast<size_t>(lag + 1)];
    if (b >= 0.85 * best && b >= a && b >= c) {
      double shift = (a - c) / (2 * (a - 2 * b + c));
      return static_cast<float>(rate / (lag + (std::isfinite(shift) ? shift : 0.0)));
    }
  }
  return 0;
}

}  // namespace audiotest
