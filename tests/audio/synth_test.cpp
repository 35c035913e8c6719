#include "engine/audio/synth.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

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
  for (int ch = 0; ch < 2; ++ch)
    EXPECT_LE(std::fabs(m[static_cast<size_t>(ch)] - m[m.size() - 2 + static_cast<size_t>(ch)]),
              biggest);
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

// The game plays the set the build baked; it must be, sample for sample, what the
// synthesiser makes now (a stale or damaged bake would change the game's sound unseen).
TEST(GameSounds, TheBakedSetIsExactlyWhatTheSynthesiserMakes) {
  const auto shipped = GameSounds::Get().All();
  const auto made = GameSounds::Synthesised().All();
  ASSERT_EQ(shipped.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(made[i]->name());
    EXPECT_EQ(shipped[i]->name(), made[i]->name());
    EXPECT_EQ(shipped[i]->channels(), made[i]->channels());
    EXPECT_TRUE(shipped[i]->samples() == made[i]->samples());
  }
}

// A baked file read back is the synthesiser's set; one that is cut short, foreign or
// missing is refused with a reason (and start-up synthesises instead).
TEST(GameSounds, BakedFilesRoundTripAndDamagedOnesAreRefused) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("dr-bake-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto good = dir / "good.bin";
  ASSERT_TRUE(GameSounds::Bake(good));
  std::string why;
  EXPECT_TRUE(GameSounds::BakedFileMatches(good, &why)) << why;

  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Case {
    const char* name;
    std::string content;
    const char* reason;
  };
  std::string foreign = bytes;
  foreign[0] = 'X';
  const Case cases[] = {
      {"short.bin", bytes.substr(0, bytes.size() - 5), "is cut short"},
      {"foreign.bin", foreign, "not a baked sound set"},
      {"empty.bin", "", "not a baked sound set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / c.name, std::ios::binary) << c.content;
    why.clear();
    EXPECT_FALSE(GameSounds::BakedFileMatches(dir / c.name, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  EXPECT_FALSE(GameSounds::BakedFileMatches(dir / "missing.bin", &why));
  EXPECT_NE(why.find("cannot open"), std::string::npos) << why;
  std::filesystem::remove_all(dir);
}

// Made a slice at a time, the set is the whole set's, sample for sample; the click is the
// first clip ready and the music, the longest, comes last and in many small slices.
TEST(GameSounds, TheSetMadeInSlicesIsTheWholeSetClickFirstMusicLast) {
  SoundSetMaker maker;
  EXPECT_FALSE(maker.Ready().click);
  ASSERT_TRUE(maker.Step());
  EXPECT_EQ(maker.made(), 1);
  EXPECT_TRUE(maker.Ready().click);
  int musicSlices = 0;
  while (maker.Step()) {
    if (maker.made() == 14) ++musicSlices;
    const GameSounds ready = maker.Ready();
    EXPECT_EQ(!ready.music, maker.made() < 15) << "the music is the last clip";
  }
  EXPECT_TRUE(maker.complete());
  EXPECT_FALSE(maker.Step()) << "a complete set has nothing left to make";
  EXPECT_GE(musicSlices, 40) << "the music in slices of a few milliseconds each";
  const auto sliced = maker.Ready().All();
  const auto whole = GameSounds::Synthesised().All();
  ASSERT_EQ(sliced.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) {
    SCOPED_TRACE(whole[i]->name());
    ASSERT_TRUE(sliced[i]);
    EXPECT_EQ(sliced[i]->name(), whole[i]->name());
    EXPECT_EQ(sliced[i]->channels(), whole[i]->channels());
    EXPECT_TRUE(sliced[i]->samples() == whole[i]->samples());
  }
}
