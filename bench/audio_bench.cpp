// The audio thread's cost: mixing 16 voices into one 10 ms buffer, and the start-up cost
// of synthesising the game's sounds.

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"

#include "src/audio/game_sounds.h"

using namespace engine;

namespace {
AudioClipPtr Tone(float freq, float seconds, int channels) {
  const int rate = 48000;
  std::vector<float> s(static_cast<size_t>(seconds * rate) * static_cast<size_t>(channels));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = 0.1f * std::sin(6.2831853f * freq *
                           static_cast<float>(i / static_cast<size_t>(channels)) / rate);
  return MakeClip("tone", rate, channels, std::move(s));
}

// 16 voices on 4 sources with different pitches (resampling), mono and stereo, looping so
// every buffer mixes all of them; one source ramps its volume every buffer.
void BM_Mix16Voices10ms(benchmark::State& state) {
  Mixer m(48000);
  int sources[4];
  for (int i = 0; i < 4; ++i) {
    sources[i] = m.CreateSource();
    m.SetSource(sources[i], {.volume = 0.8f, .pitch = 0.65f + 0.25f * static_cast<float>(i)});
  }
  auto mono = Tone(440, 2.0f, 1), stereo = Tone(220, 2.0f, 2);
  for (int v = 0; v < 16; ++v) m.Play(sources[v % 4], v % 3 == 0 ? stereo : mono, 0.5f, true);
  constexpr int kFrames = 480;  // 10 ms at 48 kHz
  std::vector<float> out(kFrames * 2);
  float vol = 0.5f;
  for (auto _ : state) {
    vol = vol > 0.9f ? 0.5f : vol + 0.01f;
    m.SetSource(sources[0], {.volume = vol, .pitch = 0.65f});
    m.Render(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
    m.Collect();
  }
  state.SetItemsProcessed(state.iterations() * 16 * kFrames);
}
BENCHMARK(BM_Mix16Voices10ms)->Unit(benchmark::kMicrosecond);

void BM_SynthesiseEffects(benchmark::State& state) {
  for (auto _ : state) {
    for (int v = 0; v < 4; ++v) benchmark::DoNotOptimize(game_sounds::Cut(v));
    benchmark::DoNotOptimize(game_sounds::Leap());
    benchmark::DoNotOptimize(game_sounds::EnemyWarning());
    benchmark::DoNotOptimize(game_sounds::EnemyShot());
    benchmark::DoNotOptimize(game_sounds::Click());
    benchmark::DoNotOptimize(game_sounds::Win());
    benchmark::DoNotOptimize(game_sounds::Lose());
  }
}
BENCHMARK(BM_SynthesiseEffects)->Unit(benchmark::kMillisecond);

void BM_SynthesiseMusicLoop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(game_sounds::Music());
}
BENCHMARK(BM_SynthesiseMusicLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
