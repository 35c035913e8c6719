/*
 * Synthesises the game's effects sample by sample and gathers them, with the win, lose and music
 * clips, into one GameSounds set. A recipe renders mono floats through stateful oscillators and
 * filters, then Finish levels them; the noise seeds are constants, so a recipe can be rerun and
 * compared with a baked copy. The set comes from a baked file, from worker threads, or from
 * SoundSetMaker one slice at a time, and each route ends in AssembleSounds. Clips travel between
 * these stages by their index in kRecipes, so that order ties the whole pipeline together.
 */
#include "src/audio/game_sounds.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/synth.h"
#include "engine/core/async.h"
#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"

using namespace engine::synth;

namespace game_sounds {
namespace {
constexpr float kSr = static_cast<float>(GameSounds::kSampleRate);

// A sine whose frequency may move every sample.
struct Sweep {
  float phase = 0;
  // Adds up the frequency instead of computing sin(kTau * freq * t): with a moving freq that
  // product would jump in phase, while the running sum stays continuous. Call it once per output
  // sample, because each call advances time by 1 / kSr.
  float Next(float freq) {
    phase += freq / kSr;
    // Keeps the phase within one turn, so float precision does not fade as the sound goes on.
    phase -= std::floor(phase);
    return std::sin(kTau * phase);
  }
};

// `fn(t)` for every sample of `seconds`.
template <class Fn>
std::vector<float> Render(float seconds, Fn fn) {
  std::vector<float> out = Silence(seconds, kSr);
  for (size_t i = 0; i < out.size(); ++i) out[i] = fn(static_cast<float>(i) / kSr);
  return out;
}

// Finishing touches every effect gets: no offset, no click at either end, a common peak.
std::vector<float> Finish(std::vector<float> s, float peak, float fadeOut = 0.02f) {
  OnePole dc;
  dc.Set(25, kSr);
  for (float& x : s) x = dc.High(x);
  FadeEdges(s, 1, kSr, 0.0005f, fadeOut);
  Normalize(s, peak);
  return s;
}

// A short metallic strike: inharmonic partials, the higher ones dying sooner. `spread`
// below 1 pulls the partials together (a blade rather than a bell).
struct Strike {
  float freq, decay, spread = 1;
  float phase[4] = {};
  // Negative t gives silence and leaves the phases at rest, so a caller delays a strike simply by
  // passing t minus the delay. Partial k fades with time constant decay / (1 + k): with a decay of
  // 0.16 s the fourth one has 0.04 s.
  float Next(float t) {
    static constexpr float kRatio[4] = {1.0f, 2.76f, 5.40f, 8.93f};
    static constexpr float kAmp[4] = {1.0f, 0.55f, 0.3f, 0.15f};
    if (t < 0) return 0;
    float y = 0;
    for (int k = 0; k < 4; ++k) {
      phase[k] += freq * (1.0f + (kRatio[k] - 1.0f) * spread) / kSr;
      phase[k] -= std::floor(phase[k]);
      y += kAmp[k] * std::sin(kTau * phase[k]) *
           std::exp(-t * (1.0f + static_cast<float>(k)) / decay);
    }
    // A ramp over the first 0.8 ms, about 38 samples, softens the onset.
    return y * std::min(1.0f, t / 0.0008f);
  }
};
}  // namespace

// The variation wraps modulo 4, so 5 sounds the same as 1. It must not be negative, since the
// remainder indexes the tables.
std::vector<float> Cut(int variation) {
  const int v = variation % 4;
  static constexpr float kSweepFrom[4] = {7200, 6400, 8000, 5800};
  static constexpr float kSweepTo[4] = {700, 900, 600, 1000};
  static constexpr float kRing[4] = {2350, 2780, 3150, 2520};
  static constexpr float kThud[4] = {150, 128, 172, 140};
  Noise noise(101 + static_cast<uint32_t>(v) * 7);
  Svf swish;
  OnePole chopTone;
  chopTone.Set(1300, kSr);
  Sweep thud;
  // A spread of 0.25 turns the ratios 1, 2.76, 5.40 and 8.93 into 1, 1.44, 2.1 and about 2.98;
  // variation 0 therefore rings at 2350, 3384, 4935 and about 7009 Hz.
  Strike edge{kRing[v], 0.16f, 0.25f};
  const float sweepTime = 0.085f + 0.015f * static_cast<float>(v);
  auto s = Render(0.45f, [&](float t) {
    // The blade through the air: band-passed noise falling in pitch.
    swish.Set(ExpSweep(t, kSweepFrom[v], kSweepTo[v], sweepTime), 0.55f, kSr);
    // One noise draw per sample feeds both the swish and the chop. An extra draw would shift the
    // sequence and change every later sample.
    float w = noise.White();
    float air = swish.Band(w) * AttackDecay(t, 0.006f, 0.045f) * 1.3f;
    // The edge rings where it meets its target.
    float tc = t - 0.012f;
    float ring = 0.13f * edge.Next(tc);
    // The body of the hit: a dropping thump and a dull chop.
    float ti = t - 0.018f;
    float body = 0;
    // The thump's phase and the chop's filter stay untouched until the hit at 18 ms, so the thump
    // starts from phase zero there.
    if (ti > 0) {
      body += 0.85f * thud.Next(ExpSweep(ti, kThud[v], 48, 0.07f)) * AttackDecay(ti, 0.002f, 0.05f);
      body += 0.6f * chopTone.Low(w) * AttackDecay(ti, 0.001f, 0.022f);
    }
    return Saturate(air + ring + body, 1.6f);
  });
  return Finish(std::move(s), 0.9f, 0.05f);
}

std::vector<float> Leap() {
  Noise noise(7);
  Svf band, air, scuff;
  scuff.Set(2600, 0.1f, kSr);
  Sweep push;
  constexpr float kLen = 0.34f;
  auto s = Render(kLen, [&](float t) {
    float w = noise.White();
    // Air rushing past: a resonant band of noise sweeping up, with a fainter one above.
    float f = ExpSweep(t, 320, 1900, 0.30f);
    band.Set(f, 0.7f, kSr);
    air.Set(f * 2.7f, 0.5f, kSr);
    // A quarter sine that reaches 1 at 50 ms. It is squared below, as is the fall: at 25 ms the
    // rise contributes about 0.5, and at half the length the fall contributes 0.25.
    float rise = std::sin(0.5f * kPi * std::min(1.0f, t / 0.05f));
    float fall = (1.0f - t / kLen);
    float whoosh = (band.Band(w) * 1.4f + air.Band(w) * 0.35f) * rise * rise * fall * fall;
    float kick = scuff.Low(w) * AttackDecay(t, 0.004f, 0.03f) * 0.2f;
    float hup = push.Next(ExpSweep(t, 90, 180, 0.08f)) * AttackDecay(t, 0.004f, 0.035f) * 0.45f;
    return whoosh + kick + hup;
  });
  return Finish(std::move(s), 0.75f);
}

std::vector<float> EnemyWarning() {
  Osc saw1(Osc::Wave::Saw), saw2(Osc::Wave::Saw, 0.37f), sub(Osc::Wave::Square);
  Svf tone, crackle;
  crackle.Set(3500, 0.7f, kSr);
  Noise noise(33);
  Sweep ping1, ping2;
  float tremPhase = 0;
  constexpr float kRise = 0.6f, kLen = 0.72f;
  auto s = Render(kLen, [&](float t) {
    // A charge whining up two octaves, trembling faster as it fills.
    float f = ExpSweep(t, 260, 1040, kRise);
    float u = std::min(1.0f, t / kRise);
    // The second saw runs 0.7% sharp from another starting phase, so the two beat against each
    // other; the square sits an octave below.
    float osc = saw1.Next(f, kSr) + saw2.Next(f * 1.007f, kSr) + 0.4f * sub.Next(f * 0.5f, kSr);
    tone.Set(f * 3.0f + 400.0f, 0.6f, kSr);
    float y = tone.Low(osc) * 0.35f;
    // The rate climbs from 10 to 32 Hz as u goes from 0 to 1. It is summed like Sweep's phase so
    // that the changing rate causes no jumps, and needs no wrapping because the clip spans only
    // some 16 cycles.
    tremPhase += (10.0f + 22.0f * u) / kSr;
    // The tremolo moves the level between 0.55 and 1, so the charge never drops out entirely.
    y *= 1.0f - 0.45f * (0.5f + 0.5f * std::sin(kTau * tremPhase));
    float env = std::min(1.0f, t / 0.03f);
    if (t > kLen - 0.1f) env *= std::max(0.0f, (kLen - t) / 0.1f);
    y += crackle.Band(noise.White()) * u * u * 0.3f;
    y *= env;
    // The ready "ting" as the charge tops out.
    float tp = t - (kRise - 0.02f);
    if (tp > 0)
      y += (ping1.Next(2093) + 0.5f * ping2.Next(3136)) * AttackDecay(tp, 0.002f, 0.05f) * 0.3f;
    return y;
  });
  return Finish(std::move(s), 0.7f);
}

std::vector<float> EnemyShot() {
  Noise noise(51);
  OnePole crackTone;
  crackTone.Set(1200, kSr);
  Svf body, zapTone;
  zapTone.Set(3000, 0.2f, kSr);
  Sweep thump;
  Osc zap(Osc::Wave::Square);
  auto dry = Render(0.55f, [&](float t) {
    float w = noise.White();
    float crack = crackTone.High(w) * AttackDecay(t, 0.0005f, 0.01f);
    body.Set(ExpSweep(t, 5000, 250, 0.16f), 0.2f, kSr);
    float blast = body.Low(w) * AttackDecay(t, 0.001f, 0.07f) * 0.9f;
    float low = thump.Next(ExpSweep(t, 170, 42, 0.09f)) * AttackDecay(t, 0.001f, 0.08f) * 0.9f;
    float pew = zapTone.Low(zap.Next(ExpSweep(t, 1500, 200, 0.13f), kSr)) *
                AttackDecay(t, 0.002f, 0.045f) * 0.22f;
    return Saturate(crack + blast + low + pew, 2.0f);
  });
  // A touch of room so the shot has a place.
  Reverb room(kSr, 0.5f, 0.5f);
  // The reverb keeps state, so the samples go through in order. The mono signal feeds both inputs
  // and only the left output is mixed back, which keeps the clip mono; its length does not grow,
  // so Finish fades out whatever tail remains.
  for (float& x : dry) {
    float l, r;
    room.Process(x, x, l, r);
    x += 0.35f * l;
  }
  return Finish(std::move(dry), 0.92f, 0.08f);
}

std::vector<float> Click() {
  Noise noise(3);
  OnePole hp;
  hp.Set(3000, kSr);
  Sweep tone, octave, body;
  auto s = Render(0.08f, [&](float t) {
    float tick = hp.High(noise.White()) * AttackDecay(t, 0.0002f, 0.0015f) * 0.5f;
    float f = ExpSweep(t, 1900, 1500, 0.03f);
    // The octave decays twice as fast as the main tone, so the brightness goes first.
    float pip = tone.Next(f) * AttackDecay(t, 0.001f, 0.012f) * 0.6f +
                octave.Next(2 * f) * AttackDecay(t, 0.001f, 0.006f) * 0.2f;
    float knock = body.Next(520) * AttackDecay(t, 0.0005f, 0.008f) * 0.35f;
    return tick + pip + knock;
  });
  return Finish(std::move(s), 0.55f);
}

std::vector<float> GlassBreak() {
  Noise noise(77);
  OnePole hp;
  hp.Set(2000, kSr);
  Svf grit;
  grit.Set(4200, 0.4f, kSr);
  struct Shard {
    float at, freq, decay, amp;
  };
  std::vector<Shard> shards;
  // Squaring u crowds the shards toward the start, and later ones are quieter: u = 0.5 gives a
  // start of 0.0875 s and an amplitude factor of 0.6.
  for (int i = 0; i < 48; ++i) {
    float u = noise.Unit();
    // Keep the braces: they fix the order of the three Unit() draws from left to right. As plain
    // function arguments their order would be unspecified, and the samples could differ between
    // builds.
    shards.push_back({0.35f * u * u, 2500.0f + 6500.0f * noise.Unit(), 0.01f + 0.05f * noise.Unit(),
                      (0.1f + 0.2f * noise.Unit()) * (1.0f - 0.8f * u)});
  }
  auto s = Render(0.6f, [&](float t) {
    float w = noise.White();
    float y = hp.High(w) * AttackDecay(t, 0.0005f, 0.015f) +
              grit.Band(w) * AttackDecay(t, 0.002f, 0.12f) * 0.5f;
    for (const Shard& sh : shards) {
      float ts = t - sh.at;
      // After eight decay times a shard is down to about 0.0003 of its level, so its sine is
      // skipped. Each shard has a fixed frequency, so its phase can come straight from the elapsed
      // time.
      if (ts > 0 && ts < 8 * sh.decay)
        y += sh.amp * std::sin(kTau * sh.freq * ts) * std::exp(-ts / sh.decay);
    }
    return y;
  });
  return Finish(std::move(s), 0.85f, 0.1f);
}

std::vector<float> Kill() {
  // Builds on the finished first cut, which also sets the length; the boom and crunch are layered
  // over it in place, and Finish then levels the mix again.
  std::vector<float> s = Cut(0);
  Noise noise(91);
  Svf crunch;
  crunch.Set(900, 0.3f, kSr);
  Sweep boom;
  float gate = 1;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kSr;
    // A new gate level every 240 samples, which is 5 ms at 48000 Hz.
    if (i % 240 == 0) gate = 0.3f + 0.7f * noise.Unit();  // a grainy, breaking texture
    float ti = t - 0.02f;
    // The first 20 ms stay exactly as Cut made them.
    if (ti <= 0) continue;
    s[i] = s[i] * 0.8f +
           boom.Next(ExpSweep(ti, 85, 38, 0.2f)) * AttackDecay(ti, 0.003f, 0.2f) * 0.7f +
           crunch.Band(noise.White()) * gate * AttackDecay(ti, 0.002f, 0.08f) * 0.9f;
    s[i] = Saturate(s[i], 1.3f);
  }
  return Finish(std::move(s), 0.92f, 0.08f);
}

std::vector<float> Coin() {
  Osc sq(Osc::Wave::Square);
  OnePole soft;
  soft.Set(6000, kSr);
  auto s = Render(0.42f, [&](float t) {
    // One oscillator plays both notes, so its phase carries on across the change. The first note
    // holds its full level until 70 ms; only the second one decays.
    bool second = t >= 0.07f;
    float f = second ? 1318.5f : 987.8f;  // B5 then E6
    float env = second ? AttackDecay(t - 0.07f, 0.001f, 0.12f) : std::min(1.0f, t / 0.001f);
    return soft.Low(sq.Next(f, kSr, 0.25f)) * env * 0.5f;
  });
  return Finish(std::move(s), 0.6f);
}

std::vector<float> Key() {
  Noise noise(12);
  OnePole hp;
  hp.Set(5000, kSr);
  Strike a{3200, 0.25f}, b{4100, 0.18f}, c{3600, 0.3f};
  auto s = Render(0.6f, [&](float t) {
    // Three strikes at 0, 70 and 160 ms; Strike stays silent for negative times, so they need no
    // guards here.
    float y = a.Next(t) * 0.5f + b.Next(t - 0.07f) * 0.35f + c.Next(t - 0.16f) * 0.45f;
    y += hp.High(noise.White()) *
         (AttackDecay(t, 0.0003f, 0.003f) + AttackDecay(t - 0.07f, 0.0003f, 0.003f)) * 0.3f;
    return y;
  });
  return Finish(std::move(s), 0.6f, 0.1f);
}

}  // namespace game_sounds

namespace {

// `make` is a plain function pointer, so a recipe that needs an argument is wrapped in a lambda
// without captures, as the cuts are.
struct SoundRecipe {
  const char* name;
  int channels;
  std::vector<float> (*make)();
};
// In the order of GameSounds::All(). The music, by far the longest, is made first when
// the set is synthesised, so it does not finish last.
const SoundRecipe kRecipes[] = {
    {"cut1", 1, [] { return game_sounds::Cut(0); }},
    {"cut2", 1, [] { return game_sounds::Cut(1); }},
    {"cut3", 1, [] { return game_sounds::Cut(2); }},
    {"cut4", 1, [] { return game_sounds::Cut(3); }},
    {"leap", 1, game_sounds::Leap},
    {"enemy_warning", 1, game_sounds::EnemyWarning},
    {"enemy_shot", 1, game_sounds::EnemyShot},
    {"click", 1, game_sounds::Click},
    {"win", 2, game_sounds::Win},
    {"lose", 2, game_sounds::Lose},
    {"music", 2, game_sounds::Music},
    {"glass_break", 1, game_sounds::GlassBreak},
    {"kill", 1, game_sounds::Kill},
    {"coin", 1, game_sounds::Coin},
    {"key", 1, game_sounds::Key},
};
// A change to the table must be carried into AssembleSounds, All(), kSliceOrder, kMusicRecipe and
// the indices started first in SynthesiseEverySound, which all rely on these positions.
constexpr size_t kClipCount = std::size(kRecipes);

// Expects kClipCount entries in the order of kRecipes and does not check the size. Entries may be
// null, as they are when SoundSetMaker hands over an unfinished set.
GameSounds AssembleSounds(std::vector<engine::AudioClipPtr> c) {
  GameSounds g;
  g.cuts = {c[0], c[1], c[2], c[3]};
  g.leap = c[4];
  g.enemyWarning = c[5];
  g.enemyShot = c[6];
  g.click = c[7];
  g.win = c[8];
  g.lose = c[9];
  g.music = c[10];
  g.glassBreak = c[11];
  g.kill = c[12];
  g.coin = c[13];
  g.key = c[14];
  return g;
}

// Every recipe on a worker thread of its own: the set takes as long as the music does.
std::vector<engine::AudioClipPtr> SynthesiseEverySound() {
  std::vector<std::future<std::vector<float>>> jobs(kClipCount);
  for (size_t i : {size_t{10}, size_t{9}, size_t{8}, size_t{5}})
    jobs[i] = engine::Async(kRecipes[i].make);
  // A future that holds no job yet is not valid(), which marks the recipes the loop above did not
  // start.
  for (size_t i = 0; i < kClipCount; ++i)
    if (!jobs[i].valid()) jobs[i] = engine::Async(kRecipes[i].make);
  std::vector<engine::AudioClipPtr> clips;
  // get() blocks until that clip is done, so the result follows recipe order whichever job ends
  // first.
  for (size_t i = 0; i < kClipCount; ++i)
    clips.push_back(engine::MakeClip(kRecipes[i].name, GameSounds::kSampleRate,
                                     kRecipes[i].channels, jobs[i].get()));
  return clips;
}

// The baked file: "DRSOUND1", the clip count, then per clip its name (length-prefixed),
// sample rate, channels and sample count as little-endian 32-bit integers, and its samples
// as 32-bit floats, exactly as the synthesiser made them.
constexpr char kBakedMagic[8] = {'D', 'R', 'S', 'O', 'U', 'N', 'D', '1'};

void PutSoundU32(std::string& out, uint32_t v) {
  // Lowest byte first: 48000 is 0xBB80 and is written as 80 BB 00 00.
  for (int b = 0; b < 4; ++b) out += static_cast<char>((v >> (8 * b)) & 0xff);
}

bool ReadSoundU32(std::istream& in, uint32_t& v) {
  unsigned char b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  // The top byte is widened to unsigned before the shift, because shifting it as an int could
  // reach the sign bit.
  v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

// The clips of a baked file, or why it cannot be used (missing, damaged, made from other
// recipes).
std::optional<std::vector<engine::AudioClipPtr>> LoadBaked(const std::filesystem::path& file,
                                                           std::string& why) {
  // The integers are assembled byte by byte, but the samples are copied raw into floats, so the
  // machine must share the file's byte order.
  static_assert(std::endian::native == std::endian::little,
                "baked samples are little-endian floats");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot open it";
    return std::nullopt;
  }
  char magic[8];
  uint32_t count = 0;
  if (!in.read(magic, 8) || !std::equal(magic, magic + 8, kBakedMagic) ||
      !ReadSoundU32(in, count) || count != kClipCount) {
    why = "not a baked sound set of this game";
    return std::nullopt;
  }
  std::vector<engine::AudioClipPtr> clips;
  for (const SoundRecipe& r : kRecipes) {
    uint32_t nameLength = 0, rate = 0, channels = 0, samples = 0;
    std::string name;
    // The limit keeps a damaged length from causing a huge allocation. A longer name is not read
    // at all, so `name` stays empty and fails the comparison below.
    if (ReadSoundU32(in, nameLength) && nameLength < 64) {
      name.resize(nameLength);
      in.read(name.data(), nameLength);
    }
    // Clips must appear in recipe order with the expected name, rate and channel count. The sample
    // cap of 2^26, or 256 MiB of floats, is checked before the buffer is allocated.
    if (!in || name != r.name || !ReadSoundU32(in, rate) || !ReadSoundU32(in, channels) ||
        !ReadSoundU32(in, samples) || rate != GameSounds::kSampleRate ||
        channels != static_cast<uint32_t>(r.channels) || samples > (1u << 26)) {
      why = "clip \"" + std::string(r.name) + "\" is missing or damaged";
      return std::nullopt;
    }
    std::vector<float> data(samples);
    if (!in.read(reinterpret_cast<char*>(data.data()),
                 static_cast<std::streamsize>(samples * sizeof(float)))) {
      why = "clip \"" + std::string(r.name) + "\" is cut short";
      return std::nullopt;
    }
    clips.push_back(engine::MakeClip(r.name, static_cast<int>(rate), r.channels, std::move(data)));
  }
  return clips;
}

std::filesystem::path BakedSoundsFile() {
  // The environment variable wins over the built-in path, and an empty one counts as unset. An
  // empty result tells MakeSoundSet to go straight to synthesis.
  if (const char* env = std::getenv("DR_SOUNDS_FILE"); env && *env) return env;
#ifdef DR_DEFAULT_SOUNDS_FILE
  return DR_DEFAULT_SOUNDS_FILE;
#else
  return {};
#endif
}

GameSounds MakeSoundSet() {
  // Without threads the set is the slices' (and the page ships no baked file).
  if (SoundSetMaker* slices = GameSounds::Slices()) {
    // Finishes whatever the frames have not made yet; clips that are already done are kept, not
    // made again.
    while (slices->Step()) {
    }
    return slices->Ready();
  }
  if (const std::filesystem::path file = BakedSoundsFile(); !file.empty()) {
    std::string why;
    if (auto clips = LoadBaked(file, why)) return AssembleSounds(std::move(*clips));
    engine::Log::Warn("sounds: " + file.string() + ": " + why + "; synthesising them instead");
  }
  return AssembleSounds(SynthesiseEverySound());
}

// The order SoundSetMaker makes the clips in (indices into kRecipes).
constexpr size_t kMusicRecipe = 10;
// Each recipe index must appear exactly once. The assertion below checks only the count, so a
// repeated index would go unnoticed and leave another clip null.
constexpr size_t kSliceOrder[] = {7, 4, 0, 1, 2, 3, 5, 6, 12, 13, 14, 11, 8, 9, kMusicRecipe};
static_assert(std::size(kSliceOrder) == kClipCount);

}  // namespace

struct SoundSetMaker::State {
  // Full size from the start, with null entries, so Ready() can be called at any point.
  std::vector<engine::AudioClipPtr> clips = std::vector<engine::AudioClipPtr>(kClipCount);
  size_t next = 0;  // into kSliceOrder
  // Holds a value only while the music is being made.
  std::optional<game_sounds::MusicMaker> music;
};

SoundSetMaker::SoundSetMaker() : state_(std::make_unique<State>()) {}
// Defined here, where State is complete, because the unique_ptr needs the full type to delete it.
SoundSetMaker::~SoundSetMaker() = default;

// One call makes a whole effect or a single slice of the music. The call that finishes the last
// clip already returns false, and so do any after it.
bool SoundSetMaker::Step() {
  State& s = *state_;
  if (complete()) return false;
  const size_t i = kSliceOrder[s.next];
  std::vector<float> samples;
  if (i == kMusicRecipe) {
    if (!s.music) s.music.emplace();
    // While the music has slices left, `next` stays put, so the following call comes back to the
    // same recipe and made() does not count it yet.
    if (s.music->Step()) return true;
    samples = s.music->Take();
    s.music.reset();
  } else {
    samples = kRecipes[i].make();
  }
  s.clips[i] = engine::MakeClip(kRecipes[i].name, GameSounds::kSampleRate, kRecipes[i].channels,
                                std::move(samples));
  ++s.next;
  return !complete();
}

// The clock is read only after a step, so a call may overrun the budget by up to one slice, and a
// zero budget still makes one.
bool SoundSetMaker::StepFor(std::chrono::duration<double> budget) {
  const auto until = std::chrono::steady_clock::now() + budget;
  while (Step())
    if (std::chrono::steady_clock::now() >= until) return true;
  return false;
}

bool SoundSetMaker::complete() const { return state_->next == kClipCount; }
int SoundSetMaker::made() const { return static_cast<int>(state_->next); }
GameSounds SoundSetMaker::Ready() const { return AssembleSounds(state_->clips); }

SoundSetMaker* GameSounds::Slices() {
  if (engine::kHasThreads) return nullptr;
  static SoundSetMaker maker;
  return &maker;
}

// The static is initialised once even when several threads arrive together: the others wait until
// MakeSoundSet returns.
const GameSounds& GameSounds::Get() {
  static const GameSounds sounds = MakeSoundSet();
  return sounds;
}

GameSounds GameSounds::Synthesised() { return AssembleSounds(SynthesiseEverySound()); }

// The static future means that repeated calls start only one load. The job fills the static inside
// Get(), so a caller that needs the set early waits there instead of making a second one.
void GameSounds::Prefetch() {
  // Waited for at exit by the future's destructor, so the set is never torn down half made.
  static const std::future<void> loading = engine::Async([] { Get(); });
}

// Writes the layout LoadBaked reads, field for field, so the two must change together. It always
// synthesises afresh and never copies an existing baked file.
bool GameSounds::Bake(const std::filesystem::path& file) {
  std::vector<engine::AudioClipPtr> clips = SynthesiseEverySound();
  std::string out(kBakedMagic, kBakedMagic + 8);
  PutSoundU32(out, static_cast<uint32_t>(clips.size()));
  for (const auto& c : clips) {
    PutSoundU32(out, static_cast<uint32_t>(c->name().size()));
    out += c->name();
    PutSoundU32(out, static_cast<uint32_t>(c->sampleRate()));
    PutSoundU32(out, static_cast<uint32_t>(c->channels()));
    PutSoundU32(out, static_cast<uint32_t>(c->samples().size()));
    out.append(reinterpret_cast<const char*>(c->data()), c->samples().size() * sizeof(float));
  }
  return engine::WriteFileAtomically(file, out);
}

bool GameSounds::BakedFileMatches(const std::filesystem::path& file, std::string* why) {
  std::string reason;
  auto baked = LoadBaked(file, reason);
  if (!baked) {
    if (why) *why = reason;
    return false;
  }
  std::vector<engine::AudioClipPtr> made = SynthesiseEverySound();
  // LoadBaked returned one clip per recipe in the same order, so the indices line up. The samples
  // are compared exactly, with no tolerance.
  for (size_t i = 0; i < kClipCount; ++i)
    if ((*baked)[i]->samples() != made[i]->samples()) {
      if (why) *why = "clip \"" + made[i]->name() + "\" differs from what the synthesiser makes";
      return false;
    }
  return true;
}

// Returns the cuts first and then the rest in the order of kRecipes; a new clip has to be added at
// the matching place.
std::vector<engine::AudioClipPtr> GameSounds::All() const {
  std::vector<engine::AudioClipPtr> all = cuts;
  for (const auto& c :
       {leap, enemyWarning, enemyShot, click, win, lose, music, glassBreak, kill, coin, key})
    all.push_back(c);
  return all;
}
