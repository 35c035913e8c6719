#pragma once
// Building blocks for making sounds in code: noise, band-limited oscillators, filters that
// can sweep per sample, envelopes, a plucked string, a stereo reverb and a delay, and a
// few buffer helpers. Everything is deterministic (noise is seeded), so a recipe makes the
// same clip on every run and a loop rendered twice matches itself.

#include <cstdint>
#include <vector>

namespace engine::synth {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTau = 2.0f * kPi;

// Frequency of a MIDI note (69 = A4 = 440 Hz).
float Midi(float note);
// `from` to `to` along an exponential curve, t/duration clamped to [0, 1].
float ExpSweep(float t, float from, float to, float duration);
// Linear attack of `attack` seconds, then exponential decay with time constant `tau`.
float AttackDecay(float t, float attack, float tau);
// 0 -> 1 -> 0 over `duration`: a raised cosine (smooth swell and fade).
float Swell(float t, float duration);
// Soft saturation with unity gain at small levels: tanh(drive x) / drive.
float Saturate(float x, float drive);

class Noise {
 public:
  explicit Noise(uint32_t seed = 1) : state_(seed ? seed : 0x9e3779b9u) {}
  // Uniform in [-1, 1].
  float White();
  // Uniform in [0, 1).
  float Unit();

 private:
  uint32_t state_;
};

// Phase-accumulating oscillator; saw and square are band-limited (PolyBLEP).
class Osc {
 public:
  enum class Wave { Sine, Triangle, Saw, Square };
  explicit Osc(Wave wave = Wave::Sine, float phase = 0) : wave_(wave), phase_(phase) {}
  float Next(float freq, float sampleRate, float pulseWidth = 0.5f);

 private:
  Wave wave_;
  float phase_;
};

// State-variable filter (trapezoidal), stable while its cutoff moves every sample.
class Svf {
 public:
  void Set(float cutoff, float resonance, float sampleRate);  // resonance in [0, 1)
  float Low(float x);
  float Band(float x);
  float High(float x);

 private:
  void Tick(float x);
  float a1_ = 0, a2_ = 0, a3_ = 0, k_ = 2;
  float ic1_ = 0, ic2_ = 0;
  float low_ = 0, band_ = 0, high_ = 0;
};

// One-pole low-pass, for smoothing and gentle tone control.
class OnePole {
 public:
  void Set(float cutoff, float sampleRate);
  float Low(float x) { return y_ += a_ * (x - y_); }
  float High(float x) { return x - Low(x); }

 private:
  float a_ = 1, y_ = 0;
};

// A plucked string (Karplus-Strong): a burst of filtered noise in a tuned, damped loop.
class Pluck {
 public:
  // `brightness` in (0, 1]: how much high end the pluck has; `sustain`: seconds to fade
  // by 60 dB.
  Pluck(float freq, float sampleRate, float brightness, float sustain, uint32_t seed);
  float Next();

 private:
  std::vector<float> line_;
  float delay_;
  float loss_;
  int write_ = 0;
};

// A small stereo room (Schroeder-Moorer, after Freeverb).
class Reverb {
 public:
  Reverb(float sampleRate, float roomSize, float damping);
  void Process(float inL, float inR, float& outL, float& outR);

 private:
  struct Comb {
    std::vector<float> buf;
    int i = 0;
    float store = 0;
  };
  struct Allpass {
    std::vector<float> buf;
    int i = 0;
  };
  float Run(Comb (&combs)[8], Allpass (&aps)[4], float in);
  Comb combsL_[8], combsR_[8];
  Allpass apsL_[4], apsR_[4];
  float feedback_, damp_;
};

// A feedback delay line.
class Delay {
 public:
  Delay(float seconds, float sampleRate, float feedback);
  float Process(float x);

 private:
  std::vector<float> buf_;
  int i_ = 0;
  float feedback_;
};

// Buffer helpers. Stereo buffers are interleaved.
std::vector<float> Silence(float seconds, float sampleRate, int channels = 1);
float Peak(const std::vector<float>& samples);
float Rms(const std::vector<float>& samples);
// Scales so the largest magnitude is `peak` (a silent buffer stays silent).
void Normalize(std::vector<float>& samples, float peak);
// Short fades at both ends so a clip never starts or stops with a click.
void FadeEdges(std::vector<float>& samples, int channels, float sampleRate, float fadeIn,
               float fadeOut);
// Adds mono `src` into stereo `dst` from frame `at`, at `gain`, panned (-1 left .. 1 right,
// equal power).
void AddPanned(std::vector<float>& dst, const std::vector<float>& src, int at, float gain,
               float pan);

}  // namespace engine::synth
