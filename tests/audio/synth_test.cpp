#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/synth.h"
#include "src/audio/game_sounds.h"
#include "tests/audio/audio_test_util.h"

using namespace engine::synth;
using audiotest::Frequency;
using audiotest::kRate;

namespace {
std::vector<float> Through(float freq, float cutoff) {
  Svf lp;
  lp.Set(cutoff, 0.0f, kRate);
  std::vector<float> out;
  for (int i = 0; i < kRate / 4; ++i) {
    float x = std::sin(kTau * freq * static_cast<float>(i) / kRate);
    float y = lp.Low(x);
    if (i > kRate / 20) out.push_back(y);  // past the settling
  }
  return out;
}
}  // namespace

TEST(Synth, OscillatorsAndPlucksSoundAtTheirPitch) {
  for (float f : {110.0f, 440.0f, 1318.5f}) {
    SCOPED_TRACE(f);
    Pluck p(f, kRate, 0.6f, 1.0f, 7);
    std::vector<float> s(kRate / 2);
    for (float& x : s) x = p.Next();
    EXPECT_NEAR(Frequency(s, 0, kRate / 8) / f, 1.0f, 0.01f);
    for (auto wave : {Osc::Wave::Sine, Osc::Wave::Saw, Osc::Wave::Square, Osc::Wave::Triangle}) {
      Osc o(wave);
      for (float& x : s) x = o.Next(f, kRate);
      EXPECT_NEAR(Frequency(s, 0, kRate / 8) / f, 1.0f, 0.01f) << "wave " << static_cast<int>(wave);
      EXPECT_LE(Peak(s), 1.3f);
    }
  }
}

TEST(Synth, LowPassKeepsTheLowsAndCutsTheHighs) {
  EXPECT_GT(Rms(Through(100, 1000)), 0.65f);
  EXPECT_LT(Rms(Through(8000, 500)), 0.01f);
}

TEST(Synth, NoiseIsSeededAndCentred) {
  Noise a(5), b(5), c(6);
  double sum = 0;
  bool same = true, differs = false;
  for (int i = 0; i < 100000; ++i) {
    float x = a.White();
    same = same && x == b.White();
    differs = differs || x != c.White();
    ASSERT_GE(x, -1.0f);
    ASSERT_LE(x, 1.0f);
    sum += x;
  }
  EXPECT_TRUE(same);
  EXPECT_TRUE(differs);
  EXPECT_NEAR(sum / 100000, 0.0, 0.01);
}

// What every game sound must be to sit in the mix: audible, within full scale, centred,
// starting and ending without a click, and the same on every run.
TEST(GameSounds, EveryClipIsCleanAndTheMusicLoopsSeamlessly) {
  const GameSounds& g = GameSounds::Get();
  auto all = g.All();
  ASSERT_EQ(all.size(), 15u);
  for (const auto& clip : all) {
    SCOPED_TRACE(clip->name());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate(), GameSounds::kSampleRate);
    const auto& s = clip->samples();
    float peak = 0;
    double sum = 0;
    for (float x : s) {
      ASSERT_TRUE(std::isfinite(x));
      peak = std::max(peak, std::fabs(x));
      sum += x;
    }
    EXPECT_GT(peak, 0.4f);
    EXPECT_LE(peak, 0.95f);
    EXPECT_LT(std::fabs(sum / static_cast<double>(s.size())), 0.01) << "no offset";
    if (clip != g.music) {
      EXPECT_LT(std::fabs(s.front()), 0.02f) << "starts from silence";
      EXPECT_LT(std::fabs(s.back()), 0.01f) << "ends in silence";
      EXPECT_LT(clip->length(), 2.5f) << "an effect, not a piece";
    }
  }
  // The seam of the loop is no bigger a step than the music takes anywhere else.
  const auto& m = g.music->samples();
  float biggest = 0;
  for (size_t i = 2; i < m.size(); ++i) biggest = std::max(biggest, std::fabs(m[i] - m[i - 2]));
  for (int ch = 0; ch < 2; ++ch) EXPECT_LE(std::fabs(m[static_cast<size_t>(ch)] - m[m.size() - 2 + static_cast<size_t>(ch)]), biggest);
  EXPECT_NEAR(g.music->length(), game_sounds::MusicLoopSeconds(), 1e-3f);
  EXPECT_GE(g.music->length(), 15.0f) << "long enough not to nag";
}

TEST(GameSounds, RecipesRepeatAndVariationsDiffer) {
  EXPECT_EQ(game_sounds::Cut(1), game_sounds::Cut(1));
  EXPECT_EQ(game_sounds::Leap(), game_sounds::Leap());
  auto a = game_sounds::Cut(0), b = game_sounds::Cut(1);
  ASSERT_EQ(a.size(), b.size());
  double diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff += std::fabs(a[i] - b[i]);
  EXPECT_GT(diff / static_cast<double>(a.size()), 0.01) << "the cut variations are not copies";
}
