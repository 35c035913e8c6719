/*
 * Makes and shapes sound one float sample at a time, with helpers for finished buffers at the end.
 * Oscillators, filters, the string, the reverb and the delay carry state from call to call, so an
 * instance serves one signal and takes its samples in order. A filter's Set changes coefficients
 * but leaves that running state alone, which is what lets a cutoff sweep mid-signal. Pluck uses
 * Noise and OnePole once, on construction, to fill the loop that Next then recirculates.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace engine::synth {

float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Both ends must be nonzero and share a sign, because their ratio is raised to a power. Halfway
// from 100 to 400 gives 100 * 4^0.5 = 200. A duration of zero or less returns the end value.
float ExpSweep(float t, float from, float to, float duration) {
  float u = duration > 0 ? std::clamp(t / duration, 0.0f, 1.0f) : 1.0f;
  return from * std::pow(to / from, u);
}

float AttackDecay(float t, float attack, float tau) {
  if (t < 0) return 0;
  // With a zero attack this test cannot pass, so the division is skipped and the decay starts at
  // 1.
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

float Swell(float t, float duration) {
  if (t <= 0 || t >= duration) return 0;
  return 0.5f - 0.5f * std::cos(kTau * t / duration);
}

float Saturate(float x, float drive) { return std::tanh(drive * x) / drive; }

float Noise::White() { return Unit() * 2.0f - 1.0f; }

float Noise::Unit() {
  // xorshift32: fast and good enough for audio noise
  state_ ^= state_ << 13;
  // These steps never turn a nonzero state into zero. Zero would repeat forever, hence the
  // constructor's replacement for a zero seed.
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The top 24 bits fit a float exactly, so the result cannot round up to 1.
  return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
}

namespace {
// Correction for an upward jump of 2 at phase 0, spread over one sample on each side. It rises
// from 0 to 1 just before the wrap and from -1 back to 0 just after it. Callers add it at a rising
// edge and subtract it at a falling one.
float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}
}  // namespace

float Osc::Next(float freq, float sampleRate, float pulseWidth) {
  float dt = std::clamp(freq / sampleRate, 0.0f, 0.5f);
  float t = phase_;
  float y = 0;
  switch (wave_) {
    case Wave::Sine:
      y = std::sin(kTau * t);
      break;
    case Wave::Saw:
      y = 2.0f * t - 1.0f - PolyBlep(t, dt);
      break;
    case Wave::Square: {
      y = t < pulseWidth ? 1.0f : -1.0f;
      y += PolyBlep(t, dt);
      // Shifts the phase so the falling edge sits at 0: with a width of 0.25, t = 0.3 becomes
      // 0.05.
      float t2 = t - pulseWidth + 1.0f;
      y -= PolyBlep(t2 - std::floor(t2), dt);
      break;
    }
    case Wave::Triangle:
      // Its harmonics fall fast enough that the plain shape barely aliases.
      y = 1.0f - 4.0f * std::fabs(t - 0.5f);
      break;
  }
  phase_ += dt;
  // One subtraction is enough because dt is at most 0.5.
  if (phase_ >= 1.0f) phase_ -= 1.0f;
  return y;
}

void Svf::Set(float cutoff, float resonance, float sampleRate) {
  // The upper limit keeps the tangent below away from its pole at half the sample rate.
  float fc = std::clamp(cutoff, 10.0f, 0.45f * sampleRate);
  float g = std::tan(kPi * fc / sampleRate);
  // Damping runs from 2 at no resonance down to 0.04 at the 0.98 limit, so it never reaches zero.
  k_ = 2.0f - 2.0f * std::clamp(resonance, 0.0f, 0.98f);
  a1_ = 1.0f / (1.0f + g * (g + k_));
  a2_ = g * a1_;
  a3_ = g * a2_;
}

// Solves both integrators for the new sample, then stores twice the new value minus the old state,
// as the trapezoidal rule needs. Low, Band and High each call this, so use just one of them per
// input sample; a second call would advance the filter twice.
void Svf::Tick(float x) {
  float v3 = x - ic2_;
  float v1 = a1_ * ic1_ + a2_ * v3;
  float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2.0f * v1 - ic1_;
  ic2_ = 2.0f * v2 - ic2_;
  low_ = v2;
  band_ = v1;
  high_ = x - k_ * v1 - v2;
}

float Svf::Low(float x) {
  Tick(x);
  return low_;
}
float Svf::Band(float x) {
  Tick(x);
  return band_;
}
float Svf::High(float x) {
  Tick(x);
  return high_;
}

void OnePole::Set(float cutoff, float sampleRate) {
  a_ = 1.0f - std::exp(-kTau * std::clamp(cutoff, 1.0f, 0.49f * sampleRate) / sampleRate);
}

Pluck::Pluck(float freq, float sampleRate, float brightness, float sustain, uint32_t seed) {
  // The loop's averaging filter adds half a sample to the period.
  delay_ = std::max(2.0f, sampleRate / freq - 0.5f);
  line_.assign(static_cast<size_t>(delay_) + 3, 0.0f);
  // A sample passes the loop `freq` times a second, so after `sustain` seconds the losses multiply
  // to 0.001, which is -60 dB.
  loss_ = std::pow(0.001f, 1.0f / (freq * std::max(sustain, 0.01f)));
  Noise noise(seed);
  OnePole tone;
  tone.Set(200.0f + 12000.0f * std::clamp(brightness, 0.01f, 1.0f), sampleRate);
  const int period = static_cast<int>(delay_);
  for (int i = 0; i < period; ++i) line_[static_cast<size_t>(i)] = tone.Low(noise.White());
  // Remove the burst's offset so the string does not thump.
  float mean = 0;
  for (int i = 0; i < period; ++i) mean += line_[static_cast<size_t>(i)];
  mean /= static_cast<float>(period);
  for (int i = 0; i < period; ++i) line_[static_cast<size_t>(i)] -= mean;
  write_ = period;
}

// Reads `delay_` samples behind the write position at two interpolated points one sample apart.
// Their average is a gentle low-pass, so high harmonics die sooner than low ones.
float Pluck::Next() {
  const int n = static_cast<int>(line_.size());
  float rp = static_cast<float>(write_) - delay_;
  if (rp < 0) rp += static_cast<float>(n);
  int i0 = static_cast<int>(rp);
  float f = rp - static_cast<float>(i0);
  int i1 = (i0 + 1) % n;
  int im = (i0 + n - 1) % n;
  float y0 = line_[static_cast<size_t>(i0)] +
             (line_[static_cast<size_t>(i1)] - line_[static_cast<size_t>(i0)]) * f;
  float y1 = line_[static_cast<size_t>(im)] +
             (line_[static_cast<size_t>(i0)] - line_[static_cast<size_t>(im)]) * f;
  float out = loss_ * 0.5f * (y0 + y1);
  line_[static_cast<size_t>(write_)] = out;
  write_ = (write_ + 1) % n;
  return out;
}

Reverb::Reverb(float sampleRate, float roomSize, float damping) {
  static constexpr int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static constexpr int kAps[4] = {556, 441, 341, 225};
  constexpr int kSpread = 23;
  // The line lengths are for 44100 Hz; at 48000 the first comb grows from 1116 to 1214 samples.
  const float scale = sampleRate / 44100.0f;
  for (int i = 0; i < 8; ++i) {
    combsL_[i].buf.assign(static_cast<size_t>(static_cast<float>(kCombs[i]) * scale), 0.0f);
    combsR_[i].buf.assign(static_cast<size_t>(static_cast<float>(kCombs[i] + kSpread) * scale),
                          0.0f);
  }
  for (int i = 0; i < 4; ++i) {
    apsL_[i].buf.assign(static_cast<size_t>(static_cast<float>(kAps[i]) * scale), 0.0f);
    apsR_[i].buf.assign(static_cast<size_t>(static_cast<float>(kAps[i] + kSpread) * scale), 0.0f);
  }
  // Feedback spans 0.7 to 0.98 and stays under 1, so the tail dies out.
  feedback_ = 0.7f + 0.28f * std::clamp(roomSize, 0.0f, 1.0f);
  damp_ = 0.4f * std::clamp(damping, 0.0f, 1.0f);
}

// Sums eight parallel combs, then passes the sum through four allpasses in series, which thicken
// the echoes.
float Reverb::Run(Comb (&combs)[8], Allpass (&aps)[4], float in) {
  float out = 0;
  const float damp = damp_, keep = 1.0f - damp_, fb = feedback_;
  for (Comb& c : combs) {
    float* slot = c.buf.data() + c.i;
    float y = *slot;
    // A low-pass inside the feedback path makes highs fade faster as damping rises.
    c.store = y * keep + c.store * damp;
    *slot = in + c.store * fb;
    if (++c.i == static_cast<int>(c.buf.size())) c.i = 0;
    out += y;
  }
  for (Allpass& a : aps) {
    float* slot = a.buf.data() + a.i;
    float b = *slot;
    *slot = out + b * 0.5f;
    if (++a.i == static_cast<int>(a.buf.size())) a.i = 0;
    out = b - out;
  }
  return out;
}

void Reverb::Process(float inL, float inR, float& outL, float& outR) {
  // The input is folded to mono, so stereo width comes only from the right side's longer lines.
  float in = (inL + inR) * 0.015f;
  outL = Run(combsL_, apsL_, in);
  outR = Run(combsR_, apsR_, in);
}

Delay::Delay(float seconds, float sampleRate, float feedback)
    : buf_(static_cast<size_t>(std::max(1.0f, seconds * sampleRate)), 0.0f), feedback_(feedback) {}

float Delay::Process(float x) {
  // Reading before writing delays by the full buffer length. With feedback 0.5 a single click
  // returns as 1, 0.5, 0.25.
  float y = buf_[static_cast<size_t>(i_)];
  buf_[static_cast<size_t>(i_)] = x + y * feedback_;
  if (++i_ >= static_cast<int>(buf_.size())) i_ = 0;
  return y;
}

std::vector<float> Silence(float seconds, float sampleRate, int channels) {
  return std::vector<float>(
      static_cast<size_t>(std::lround(seconds * sampleRate)) * static_cast<size_t>(channels), 0.0f);
}

float Peak(const std::vector<float>& samples) {
  float p = 0;
  for (float s : samples) p = std::max(p, std::fabs(s));
  return p;
}

float Rms(const std::vector<float>& samples) {
  if (samples.empty()) return 0;
  // Summing in double keeps small squares from being lost in long clips.
  double sum = 0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

void Normalize(std::vector<float>& samples, float peak) {
  float p = Peak(samples);
  if (p <= 0) return;
  float g = peak / p;
  for (float& s : samples) s *= g;
}

void FadeEdges(std::vector<float>& samples, int channels, float sampleRate, float fadeIn,
               float fadeOut) {
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  // A fade is cut to the clip's length. When both overlap, their gains multiply.
  const size_t in = std::min(frames, static_cast<size_t>(fadeIn * sampleRate));
  const size_t out = std::min(frames, static_cast<size_t>(fadeOut * sampleRate));
  for (size_t i = 0; i < in; ++i)
    for (int c = 0; c < channels; ++c)
      samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] *=
          static_cast<float>(i) / static_cast<float>(in);
  for (size_t i = 0; i < out; ++i) {
    size_t f = frames - 1 - i;
    for (int c = 0; c < channels; ++c)
      samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] *=
          static_cast<float>(i) / static_cast<float>(out);
  }
}

void AddPanned(std::vector<float>& dst, const std::vector<float>& src, int at, float gain,
               float pan) {
  // Maps pan to 0..90 degrees; the centre gives each side 0.707, so total power stays constant.
  float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * kPi;
  float gl = std::cos(angle) * gain, gr = std::sin(angle) * gain;
  const size_t frames = dst.size() / 2;
  for (size_t i = 0; i < src.size(); ++i) {
    size_t f = static_cast<size_t>(at) + i;
    // Whatever runs past the end of `dst` is dropped.
    if (f >= frames) break;
    dst[2 * f] += src[i] * gl;
    dst[2 * f + 1] += src[i] * gr;
  }
}

}  // namespace engine::synth
