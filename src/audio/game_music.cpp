// The tuned sounds: the win jingle, the lose sting and the music bed. All stereo, with a
// shared room reverb. The music is an eight-bar loop in E minor at 100 beats a minute:
// taiko-flavoured drums, a plucked bass, a soft string pad and a koto-like lead.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/synth.h"

#include "src/audio/game_sounds.h"

using namespace engine::synth;

namespace game_sounds {
namespace {
constexpr float kMusicRate = static_cast<float>(GameSounds::kSampleRate);
constexpr float kBpm = 100.0f;
constexpr float kBeat = 60.0f / kBpm;
constexpr int kBars = 8;

int Frame(float seconds) { return static_cast<int>(std::lround(seconds * kMusicRate)); }

// One note: `fn(t)` for every sample, faded out over its last fifth so that a tail cut at
// the note's length never clicks.
template <class Fn>
std::vector<float> Voice(float seconds, Fn fn) {
  std::vector<float> out = Silence(seconds, kMusicRate);
  for (size_t i = 0; i < out.size(); ++i) out[i] = fn(static_cast<float>(i) / kMusicRate);
  FadeEdges(out, 1, kMusicRate, 0, seconds * 0.2f);
  return out;
}

// Instruments: each returns one mono note.

// Sines by phase accumulation: exact over long notes and far cheaper than sin(2 pi f t).
struct Phase {
  float p = 0;
  float Sin(float freq) {
    p += freq / kMusicRate;
    p -= std::floor(p);
    return std::sin(kTau * p);
  }
};

std::vector<float> Mallet(float freq, float decay) {
  Phase a, b;
  const float k1 = std::exp(-1.0f / (decay * kMusicRate)),
              k2 = std::exp(-1.0f / (decay * 0.2f * kMusicRate));
  float e1 = 1, e2 = 1;
  return Voice(decay * 3.5f, [&](float t) {
    float y = std::min(1.0f, t / 0.001f) * (a.Sin(freq) * e1 + 0.3f * b.Sin(4.0f * freq) * e2);
    e1 *= k1;
    e2 *= k2;
    return y;
  });
}

std::vector<float> Bell(float freq, float decay) {
  Phase carrier, mod;
  return Voice(decay * 3, [&](float t) {
    float index = 2.2f * std::exp(-t / 0.15f);
    float m = index * mod.Sin(3.5f * freq) / kTau;
    carrier.p += m;  // phase modulation, undone after the read
    float y = carrier.Sin(freq);
    carrier.p -= m;
    return std::min(1.0f, t / 0.002f) * y * std::exp(-t / decay);
  });
}

std::vector<float> PluckNote(float freq, float sustain, float brightness, uint32_t seed,
                             float seconds) {
  Pluck p(freq, kMusicRate, brightness, sustain, seed);
  std::vector<float> s = Voice(seconds, [&](float) { return p.Next(); });
  FadeEdges(s, 1, kMusicRate, 0, 0.05f);
  return s;
}

// Detuned saws through a soft low-pass, swelling in and out.
std::vector<float> PadNote(float freq, float length, float detuneCents, float phase) {
  Osc a(Osc::Wave::Saw, phase), b(Osc::Wave::Saw, phase * 0.7f + 0.3f);
  Svf lp;
  lp.Set(1400, 0.15f, kMusicRate);
  const float ratio = std::pow(2.0f, detuneCents / 1200.0f);
  constexpr float kAttack = 0.25f, kRelease = 0.35f;
  return Voice(length + kRelease, [&](float t) {
    float env = std::min(1.0f, t / kAttack);
    if (t > length) env *= std::max(0.0f, 1.0f - (t - length) / kRelease);
    return lp.Low(a.Next(freq * ratio, kMusicRate) +
                  0.6f * b.Next(freq / ratio * 2.0f, kMusicRate)) *
           env;
  });
}

std::vector<float> Bass(float freq, float length) {
  Osc saw(Osc::Wave::Saw);
  Svf lp;
  return Voice(length + 0.05f, [&](float t) {
    lp.Set(250.0f + 1400.0f * std::exp(-t / 0.08f), 0.3f, kMusicRate);
    float env = AttackDecay(t, 0.003f, 0.18f);
    if (t > length) env *= std::max(0.0f, 1.0f - (t - length) / 0.05f);
    return lp.Low(saw.Next(freq, kMusicRate)) * env;
  });
}

std::vector<float> Kick() {
  float phase = 0;
  Noise n(5);
  return Voice(0.5f, [&](float t) {
    phase += ExpSweep(t, 130, 48, 0.08f) / kMusicRate;
    return std::sin(kTau * phase) * AttackDecay(t, 0.002f, 0.16f) +
           n.White() * AttackDecay(t, 0.0002f, 0.003f) * 0.2f;
  });
}

std::vector<float> Snare(uint32_t seed) {
  Noise n(seed);
  Svf band;
  band.Set(1800, 0.3f, kMusicRate);
  return Voice(0.35f, [&](float t) {
    return band.Band(n.White()) * AttackDecay(t, 0.001f, 0.09f) * 1.6f +
           std::sin(kTau * 190 * t) * AttackDecay(t, 0.001f, 0.06f) * 0.3f;
  });
}

std::vector<float> Hat(uint32_t seed, bool open) {
  Noise n(seed);
  Svf hp;
  hp.Set(7500, 0.2f, kMusicRate);
  const float decay = open ? 0.05f : 0.018f;
  return Voice(decay * 6,
               [&](float t) { return hp.High(n.White()) * AttackDecay(t, 0.0005f, decay); });
}

std::vector<float> Taiko(float freq) {
  float phase = 0;
  Noise n(9);
  OnePole lp;
  lp.Set(500, kMusicRate);
  return Voice(0.9f, [&](float t) {
    phase += ExpSweep(t, freq * 1.35f, freq, 0.06f) / kMusicRate;
    return std::sin(kTau * phase) * AttackDecay(t, 0.002f, 0.25f) +
           lp.Low(n.White()) * AttackDecay(t, 0.001f, 0.04f) * 0.6f;
  });
}

// Adds mono `note` into stereo `dst` at frame `at`, equal-power panned; with `wrap`, what
// runs past the end comes back in at the start, as it does in a loop.
void AddWrapped(std::vector<float>& dst, const std::vector<float>& note, int at, float gain,
                float pan, bool wrap) {
  const float angle = (pan + 1.0f) * 0.25f * kPi;
  const float gl = std::cos(angle) * gain, gr = std::sin(angle) * gain;
  const size_t frames = dst.size() / 2;
  if (frames == 0 || (!wrap && static_cast<size_t>(at) >= frames)) return;
  size_t f = static_cast<size_t>(at) % frames;
  size_t i = 0;
  while (i < note.size()) {
    const size_t run = std::min(note.size() - i, frames - f);
    float* d = dst.data() + 2 * f;
    const float* n = note.data() + i;
    for (size_t k = 0; k < run; ++k) {
      d[2 * k] += n[k] * gl;
      d[2 * k + 1] += n[k] * gr;
    }
    i += run;
    if (!wrap) break;
    f = 0;
  }
}

// A stereo mix with a reverb send. A looping mix wraps every tail around its end, and its
// reverb runs over the end once before the real pass so the seam carries the same echo.
// The render can go a stretch of frames at a time (BeginRender, Preroll, RenderFrames), so
// that a thread that must keep drawing can make it in slices.
struct Mix {
  std::vector<float> dry, send, out;
  bool loop;
  std::optional<Reverb> room;
  float wet = 0;
  Mix(float seconds, bool looping)
      : dry(Silence(seconds, kMusicRate, 2)),
        send(Silence(seconds, kMusicRate, 2)),
        loop(looping) {}
  void Add(const std::vector<float>& note, float at, float gain, float pan, float reverb) {
    AddWrapped(dry, note, Frame(at), gain, pan, loop);
    if (reverb > 0) AddWrapped(send, note, Frame(at), gain * reverb, pan, loop);
  }
  size_t frames() const { return dry.size() / 2; }
  size_t prerollFrames() const {
    return loop ? std::min(frames(), static_cast<size_t>(Frame(4.0f))) : 0;
  }
  void BeginRender(float roomSize, float wetLevel) {
    room.emplace(kMusicRate, roomSize, 0.45f);
    wet = wetLevel;
    out = dry;
  }
  // Frames [from, to) of the pass over the loop's last prerollFrames().
  void Preroll(size_t from, size_t to) {
    const size_t start = frames() - prerollFrames();
    float l, r;
    for (size_t f = start + from; f < start + to; ++f)
      room->Process(send[2 * f], send[2 * f + 1], l, r);
  }
  // Frames [from, to) of the real pass, in order.
  void RenderFrames(size_t from, size_t to) {
    float l, r;
    for (size_t f = from; f < to; ++f) {
      room->Process(send[2 * f], send[2 * f + 1], l, r);
      out[2 * f] += wet * l;
      out[2 * f + 1] += wet * r;
    }
  }
  std::vector<float> Render(float roomSize, float wetLevel) {
    BeginRender(roomSize, wetLevel);
    Preroll(0, prerollFrames());
    RenderFrames(0, frames());
    return std::move(out);
  }
};

// Samples [from, to) through the master's soft clip; Normalize follows once all have been.
void SaturateRange(std::vector<float>& s, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) s[i] = Saturate(s[i], 1.1f);
}

void Master(std::vector<float>& s, float peak) {
  SaturateRange(s, 0, s.size());
  Normalize(s, peak);
}
}  // namespace

float MusicLoopSeconds() { return kBars * 4 * kBeat; }

std::vector<float> Win() {
  constexpr float kLen = 2.0f;
  Mix mix(kLen, false);
  const float arp[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i)
    mix.Add(Mallet(Midi(arp[i]), 0.3f), 0.085f * static_cast<float>(i), 0.5f,
            -0.45f + 0.3f * static_cast<float>(i), 0.5f);
  for (float n : {84.0f, 88.0f, 91.0f})
    mix.Add(Bell(Midi(n), 0.8f), 0.38f, 0.3f, (n - 88.0f) / 6.0f, 0.6f);
  for (float n : {60.0f, 64.0f, 67.0f, 72.0f}) {
    auto pad = PadNote(Midi(n), 1.0f, 7, 0.1f * n);
    mix.Add(pad, 0.38f, 0.12f, -0.4f, 0.5f);
    mix.Add(PadNote(Midi(n), 1.0f, -7, 0.05f * n), 0.38f, 0.12f, 0.4f, 0.5f);
  }
  const float sparkle[] = {96, 100, 103, 108};
  for (int i = 0; i < 4; ++i)
    mix.Add(Bell(Midi(sparkle[i]), 0.25f), 0.45f + 0.05f * static_cast<float>(i), 0.08f,
            0.6f - 0.4f * static_cast<float>(i), 0.8f);
  mix.Add(Taiko(70), 0.38f, 0.35f, 0, 0.3f);
  auto s = mix.Render(0.6f, 0.35f);
  FadeEdges(s, 2, kMusicRate, 0, 0.3f);
  Master(s, 0.85f);
  return s;
}

std::vector<float> Lose() {
  constexpr float kLen = 2.2f;
  Mix mix(kLen, false);
  mix.Add(Taiko(55), 0.0f, 0.8f, 0, 0.4f);
  const float phrase[] = {76, 74, 71, 69};
  for (int i = 0; i < 4; ++i)
    mix.Add(PluckNote(Midi(phrase[i]), 1.2f, 0.55f, 40 + static_cast<uint32_t>(i), 1.2f),
            0.05f + 0.22f * static_cast<float>(i), 0.45f, 0.3f - 0.2f * static_cast<float>(i),
            0.5f);
  // The last note sags a semitone as it dies.
  Osc a(Osc::Wave::Saw), b(Osc::Wave::Saw, 0.4f);
  Svf lp;
  auto sag = Voice(1.25f, [&](float t) {
    float f = Midi(64.0f - std::min(1.0f, t / 0.9f)) *
              (1.0f + 0.004f * std::sin(kTau * 5.0f * t) * std::min(1.0f, t / 0.4f));
    lp.Set(600.0f + 900.0f * std::exp(-t / 0.3f), 0.2f, kMusicRate);
    float env = std::min(1.0f, t / 0.04f) * std::exp(-t / 0.5f);
    return lp.Low(a.Next(f, kMusicRate) + b.Next(f * 1.006f, kMusicRate)) * env;
  });
  mix.Add(sag, 0.93f, 0.35f, 0, 0.6f);
  mix.Add(PadNote(Midi(40), 1.5f, 5, 0.2f), 0.9f, 0.25f, 0, 0.3f);
  mix.Add(Taiko(48), 0.93f, 0.5f, 0, 0.4f);
  auto s = mix.Render(0.7f, 0.35f);
  FadeEdges(s, 2, kMusicRate, 0, 0.3f);
  Master(s, 0.85f);
  return s;
}

namespace {
// The music's score: chords (pad voicing) and bass roots, one bar each, and the lead.
constexpr float kChords[kBars][3] = {{55, 59, 64}, {55, 60, 64}, {57, 62, 66}, {54, 59, 62},
                                     {55, 59, 64}, {55, 60, 64}, {57, 60, 64}, {54, 59, 63}};
constexpr float kRoots[kBars] = {40, 36, 38, 35, 40, 36, 33, 35};
struct Note {
  float beat, midi;
};
constexpr Note kMelody[] = {
    {0, 71},  {1, 76},     {1.5f, 79},  {2.5f, 81},  {3, 83},      // Em
    {4, 79},  {5, 76},     {6.5f, 74},  {7, 76},                   // C
    {8, 74},  {8.5f, 76},  {9, 79},     {10, 81},    {11.5f, 83},  // D
    {12, 83}, {14, 81},    {14.5f, 79}, {15, 78},                  // Bm
    {16, 76}, {17, 79},    {17.5f, 83}, {18.5f, 86}, {19, 83},     // Em
    {20, 88}, {21.5f, 86}, {22, 83},    {23, 79},                  // C
    {24, 81}, {25, 84},    {25.5f, 83}, {26, 81},    {27, 76},     // Am
    {28, 78}, {29.5f, 75}, {30, 71},                               // B
};
// A slice of the work: lead notes, or frames of the reverb and of the master.
constexpr size_t kNotesPerSlice = 6;
constexpr size_t kFramesPerSlice = 48000;

// The pad notes of a bar: three on each side, a slice each, summed into a chord per side.
constexpr int kPadNotesPerBar = 6;

// Pad note `k` of bar `b` into the side's `chord`, which goes into the mix with the side's
// last note.
void AddPadNote(Mix& mix, std::vector<float>& chord, int b, int k) {
  const float bar = 4 * kBeat;
  const float side = k < 3 ? -1.0f : 1.0f;
  auto note = PadNote(Midi(kChords[b][k % 3]), bar, 6 * side,
                      (side > 0 ? 0.29f : 0.13f) * static_cast<float>(k % 3));
  chord.resize(note.size(), 0.0f);
  for (size_t i = 0; i < note.size(); ++i) chord[i] += note[i];
  if (k % 3 == 2) {
    mix.Add(chord, static_cast<float>(b) * bar, 0.05f, 0.7f * side, 0.6f);
    chord.clear();
  }
}

// The rest of bar `b`: drums and bass.
void AddRhythm(Mix& mix, const std::vector<float>& kick, int b) {
  const float bar = 4 * kBeat;
  const float tb = static_cast<float>(b) * bar;
  const uint32_t seed = static_cast<uint32_t>(b) * 100;
  // Drums: kick on one and three, a push before the turnaround bars.
  mix.Add(kick, tb, 0.55f, 0, 0);
  mix.Add(kick, tb + 2 * kBeat, 0.55f, 0, 0);
  if (b == 3 || b == 7) mix.Add(kick, tb + 3.5f * kBeat, 0.45f, 0, 0);
  mix.Add(Snare(seed + 1), tb + kBeat, 0.3f, 0.1f, 0.4f);
  mix.Add(Snare(seed + 2), tb + 3 * kBeat, 0.3f, 0.1f, 0.4f);
  for (int s = 0; s < 16; ++s) {
    bool offbeat = s % 4 == 2;
    float vel = s % 2 == 0 ? 1.0f : 0.55f;
    mix.Add(Hat(seed + 10 + static_cast<uint32_t>(s), offbeat),
            tb + static_cast<float>(s) * kBeat / 4, 0.09f * vel, 0.35f, 0.1f);
  }
  if (b == 7)
    for (int s = 0; s < 4; ++s)
      mix.Add(Taiko(s % 2 ? 72.0f : 92.0f), tb + (2.0f + 0.5f * static_cast<float>(s)) * kBeat,
              0.35f, -0.2f + 0.13f * static_cast<float>(s), 0.4f);
  // Bass: a syncopated eighth-note figure on the root, the octave on the last one.
  for (int st : {0, 3, 4, 6, 7}) {
    float f = Midi(kRoots[b] + (st == 7 ? 12.0f : 0.0f));
    mix.Add(Bass(f, kBeat * 0.45f), tb + static_cast<float>(st) * kBeat / 2, 0.32f, 0, 0);
  }
}
}  // namespace

// The arrangement a pad note at a time, the lead a few notes at a time, its echo, then the mix's
// reverb and the master a stretch of frames at a time.
struct MusicMaker::Work {
  enum class Phase { Bars, Lead, Echo, Send, Preroll, Reverb, Master, Done };
  Phase phase = Phase::Bars;
  size_t at = 0;  // the bar, note, pass or frame the phase has reached
  std::vector<float> kick = Kick();
  Mix mix{MusicLoopSeconds(), true};
  std::vector<float> chord;  // the pad notes of one side of a bar, as they are made
  std::vector<float> lead = Silence(MusicLoopSeconds(), kMusicRate);
  // The lead: left of centre, with an echo answering on the right. The echo runs round the
  // loop twice so its start hears the end.
  Delay echoLine{kBeat * 0.75f, kMusicRate, 0.3f};
  std::vector<float> echo = std::vector<float>(lead.size());

  void Next(Phase p) {
    phase = p;
    at = 0;
  }

  void Step() {
    switch (phase) {
      case Phase::Bars: {
        // A bar in seven slices: its six pad notes, then its drums and bass.
        const int b = static_cast<int>(at) / (kPadNotesPerBar + 1);
        const int k = static_cast<int>(at) % (kPadNotesPerBar + 1);
        if (k < kPadNotesPerBar)
          AddPadNote(mix, chord, b, k);
        else
          AddRhythm(mix, kick, b);
        if (++at == kBars * (kPadNotesPerBar + 1)) Next(Phase::Lead);
        break;
      }
      case Phase::Lead: {
        const size_t frames = lead.size();
        for (size_t n = at; n < std::min(at + kNotesPerSlice, std::size(kMelody)); ++n) {
          auto pl =
              PluckNote(Midi(kMelody[n].midi), 1.4f, 0.6f, 500 + static_cast<uint32_t>(n), 1.6f);
          const size_t start = static_cast<size_t>(Frame(kMelody[n].beat * kBeat));
          for (size_t i = 0; i < pl.size(); ++i) lead[(start + i) % frames] += pl[i];
        }
        at += kNotesPerSlice;
        if (at >= std::size(kMelody)) Next(Phase::Echo);
        break;
      }
      case Phase::Echo:
        for (size_t i = 0; i < lead.size(); ++i) echo[i] = echoLine.Process(lead[i]);
        if (++at == 2) Next(Phase::Send);
        break;
      case Phase::Send:
        mix.Add(lead, 0, 0.3f, -0.25f, 0.5f);
        mix.Add(echo, 0, 0.14f, 0.6f, 0.5f);
        mix.BeginRender(0.65f, 0.3f);
        Next(Phase::Preroll);
        break;
      case Phase::Preroll: {
        const size_t to = std::min(at + kFramesPerSlice, mix.prerollFrames());
        mix.Preroll(at, to);
        at = to;
        if (at == mix.prerollFrames()) Next(Phase::Reverb);
        break;
      }
      case Phase::Reverb: {
        const size_t to = std::min(at + kFramesPerSlice, mix.frames());
        mix.RenderFrames(at, to);
        at = to;
        if (at == mix.frames()) Next(Phase::Master);
        break;
      }
      case Phase::Master: {
        const size_t to = std::min(at + 2 * kFramesPerSlice, mix.out.size());
        SaturateRange(mix.out, at, to);
        at = to;
        if (at == mix.out.size()) {
          Normalize(mix.out, 0.8f);
          Next(Phase::Done);
        }
        break;
      }
      case Phase::Done:
        break;
    }
  }
};

MusicMaker::MusicMaker() : work_(std::make_unique<Work>()) {}
MusicMaker::~MusicMaker() = default;
MusicMaker::MusicMaker(MusicMaker&&) noexcept = default;
MusicMaker& MusicMaker::operator=(MusicMaker&&) noexcept = default;

bool MusicMaker::Step() {
  work_->Step();
  return work_->phase != Work::Phase::Done;
}

std::vector<float> MusicMaker::Take() {
  while (Step()) {
  }
  return std::move(work_->mix.out);
}

std::vector<float> Music() { return MusicMaker().Take(); }
}  // namespace game_sounds
