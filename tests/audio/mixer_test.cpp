/*
 * Checks a Mixer by playing clips of known shape and measuring the left channel it renders. Play,
 * SetSource and Stop reach the output through Render or Skip, and the tests run Collect before
 * they expect IsPlaying or PlayingVoices to show that a voice has ended. Constant clips make the
 * expected output a plain sum or product of levels and volumes. Time is counted in rendered
 * frames, 48000 to the second, and only the threaded test waits on a real clock.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "tests/audio/audio_test_util.h"

using namespace engine;
using namespace audiotest;

TEST(Mixer, OverlappingOneShotsSumExactlyBelowTheKneeAndStayBoundedAbove) {
  Mixer m(kRate);
  int s = m.CreateSource();
  // The clips last 4800 and 2400 frames, so frame 100 hears both (0.25 + 0.25) and frame 2500 only
  // the longer one.
  m.Play(s, Level(0.25f, 0.1f), 1.0f, false);
  m.Play(s, Level(0.25f, 0.05f), 1.0f, false);
  auto out = RenderLeft(m, kRate / 10);
  EXPECT_NEAR(out[100], 0.5f, 1e-5f) << "two overlapping one-shots add up";
  EXPECT_NEAR(out[kRate / 20 + 100], 0.25f, 1e-5f) << "the shorter one ended, the longer plays on";

  // Far too many loud sounds at once: never past full scale, never folded over, and
  // still louder than a single one.
  for (int i = 0; i < 24; ++i) m.Play(s, Level(i % 2 ? 0.9f : 0.7f, 0.05f), 1.0f, false);
  out = RenderLeft(m, 1000);
  for (float x : out) {
    ASSERT_LE(x, 1.0f);
    ASSERT_GT(x, 0.9f);
  }
  // The loud batch lasts 2400 frames and 1000 are already rendered, so by frame 2000 of the next
  // render only negative voices can be left, and they have not yet ended.
  for (int i = 0; i < 24; ++i) m.Play(s, Level(-0.9f, 0.05f), 1.0f, false);
  out = RenderLeft(m, 4000);
  EXPECT_GE(*std::min_element(out.begin(), out.end()), -1.0f);
  EXPECT_LT(out[2000], -0.9f) << "the limiter is symmetric";
}

TEST(Mixer, PitchResamplesLengthAndFrequency) {
  struct Case {
    // The expected time is 0.1 s divided by the pitch, whatever the clip's own rate: at pitch 0.5
    // a 24000 Hz clip of 2400 samples must fill 9600 output frames.
    float pitch;
    int clipRate;
    float seconds;  // expected sounding time of a 0.1 s clip
  };
  const Case cases[] = {{1.0f, kRate, 0.1f},
                        {0.5f, kRate, 0.2f},
                        {2.0f, kRate, 0.05f},
                        {1.0f, 24000, 0.1f},
                        {0.5f, 24000, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " clip rate " << c.clipRate);
    Mixer m(kRate);
    int s = m.CreateSource();
    m.SetSource(s, {.volume = 1, .pitch = c.pitch});
    VoiceId v = m.Play(s, Sine(1000, 0.1f, 0.5f, c.clipRate), 1.0f, false);
    // Half a second outlasts the longest case (0.2 s), so each voice has ended by the time Collect
    // runs.
    auto out = RenderLeft(m, kRate / 2);
    m.Collect();
    EXPECT_NEAR(SoundingLength(out), c.seconds * kRate, 0.002f * kRate);
    int len = SoundingLength(out);
    // The window stops 10 frames short of the end and at 4800 frames at most, so trailing silence
    // does not blur the measurement.
    EXPECT_NEAR(Frequency(out, 0, std::min(len - 10, kRate / 10)), 1000.0f * c.pitch, 10.0f);
    EXPECT_FALSE(m.IsPlaying(v));
  }
}

TEST(Mixer, MuteSilencesOneSourceOnlyAndMutedSoundsKeepTime) {
  Mixer m(kRate);
  int a = m.CreateSource(), b = m.CreateSource();
  m.Play(a, Level(0.2f, 0.5f), 1.0f, false);
  m.Play(b, Level(0.1f, 1.0f), 1.0f, false);
  EXPECT_NEAR(RenderLeft(m, 480).back(), 0.3f, 1e-5f);
  m.SetSource(a, {.mute = true});
  auto out = RenderLeft(m, 4800);
  EXPECT_NEAR(out.back(), 0.1f, 1e-5f) << "only the muted source fell silent";
  // A hard cut would show as one step of 0.2, twenty times the limit.
  for (size_t i = 1; i < out.size(); ++i)
    ASSERT_LT(std::fabs(out[i] - out[i - 1]), 0.01f) << "the mute is ramped, not a click";
  // Unmuting after the muted clip's end brings nothing back: it played on in silence.
  RenderLeft(m, kRate / 2);
  // By now 29280 frames have passed, more than the 24000 of the muted clip but fewer than the
  // 48000 of the other. Had muting paused the voice, the level would return to 0.3.
  m.SetSource(a, {.mute = false});
  EXPECT_NEAR(RenderLeft(m, 960).back(), 0.1f, 1e-5f);
}

TEST(Mixer, VolumeAppliesToVoicesAlreadyPlaying) {
  Mixer m(kRate);
  int s = m.CreateSource();
  m.Play(s, Level(0.5f, 1.0f), 0.5f, true);  // one-shot volume times source volume
  // Only the last of the 480 frames is compared, which leaves 10 ms for a gain change to settle.
  // The products are 0.5 * 0.5 = 0.25, then * 0.2 = 0.05, then * 0.5 = 0.025.
  EXPECT_NEAR(RenderLeft(m, 480).back(), 0.25f, 1e-5f);
  m.SetSource(s, {.volume = 0.2f});
  EXPECT_NEAR(RenderLeft(m, 480).back(), 0.05f, 1e-5f);
  m.SetMasterVolume(0.5f);
  EXPECT_NEAR(RenderLeft(m, 480).back(), 0.025f, 1e-5f);
}

TEST(Mixer, LoopPlaysUntilStoppedAndStopFadesOut) {
  Mixer m(kRate);
  int s = m.CreateSource();
  // 2400 samples hold exactly 25 cycles of 500 Hz, so the wave runs on smoothly across the loop's
  // seam.
  VoiceId v = m.Play(s, Sine(500, 0.05f), 1.0f, true);
  auto out = RenderLeft(m, kRate / 2);
  m.Collect();
  EXPECT_TRUE(m.IsPlaying(v));
  // A cycle is 96 frames, so the last 200 are sure to contain a peak.
  EXPECT_GT(std::fabs(*std::max_element(out.end() - 200, out.end())), 0.4f)
      << "still sounding ten loops later";
  m.Stop(v);
  EXPECT_TRUE(m.IsPlaying(v)) << "finished only once the audio side says so";
  out = RenderLeft(m, 960);
  m.Collect();
  EXPECT_FALSE(m.IsPlaying(v));
  EXPECT_LE(SoundingLength(out), 400) << "silent within a few milliseconds";
  // The sine itself moves by at most about 0.033 a frame (0.5 * 2 * pi * 500 / 48000); the limit
  // leaves room for the fade on top of that.
  for (size_t i = 1; i < out.size(); ++i) ASSERT_LT(std::fabs(out[i] - out[i - 1]), 0.08f);
}

TEST(Mixer, StaleVoiceIdsTouchNothingAfterTheSlotIsReused) {
  Mixer m(kRate);
  int s = m.CreateSource();
  VoiceId old = m.Play(s, Level(0.1f, 0.01f), 1.0f, false);
  // The clip is 480 frames long, so this runs past its end and Collect can free its slot.
  RenderLeft(m, 960);
  m.Collect();
  // Fill every slot so the old slot is reused.
  std::vector<VoiceId> fresh;
  for (int i = 0; i < Mixer::kMaxVoices; ++i)
    fresh.push_back(m.Play(s, Level(0.01f, 1.0f), 1.0f, false));
  EXPECT_FALSE(m.IsPlaying(old));
  m.Stop(old);
  RenderLeft(m, 960);
  m.Collect();
  EXPECT_EQ(m.PlayingVoices(s), Mixer::kMaxVoices) << "stopping a stale id stopped nothing";
  EXPECT_FALSE(m.Play(s, Level(0.1f, 0.1f), 1.0f, false))
      << "a full voice table drops the new sound";
  // Exactly one also shows that none of the plays filling the table was refused.
  EXPECT_EQ(m.dropped(), 1u);
}

TEST(Mixer, ClipsLiveExactlyAsLongAsTheirVoices) {
  Mixer m(kRate);
  int s = m.CreateSource();
  std::weak_ptr<const AudioClip> watch;
  {
    // The inner scope ends the test's own hold on the clip, and a weak_ptr does not keep it alive,
    // so only the mixer can.
    auto clip = Level(0.3f, 0.02f);
    watch = clip;
    m.Play(s, clip, 1.0f, false);
  }
  EXPECT_FALSE(watch.expired()) << "the caller let go; the playing voice keeps the clip";
  EXPECT_NEAR(RenderLeft(m, 480).back(), 0.3f, 1e-5f);
  RenderLeft(m, 960);
  m.Collect();
  EXPECT_TRUE(watch.expired()) << "released once the voice is done";
}

TEST(Mixer, ReleasedSourceStopsItsVoicesAndItsSlotIsReused) {
  Mixer m(kRate);
  int taken[Mixer::kMaxSources];
  for (int& t : taken) t = m.CreateSource();
  EXPECT_EQ(m.CreateSource(), -1);
  m.Play(taken[3], Level(0.4f, 1.0f), 1.0f, true);
  m.ReleaseSource(taken[3]);
  // Every other source is still taken, so the released number is the only one that can be handed
  // out.
  int again = m.CreateSource();
  EXPECT_EQ(again, taken[3]);
  EXPECT_NEAR(RenderLeft(m, 960).back(), 0.0f, 1e-6f)
      << "the old owner's loop does not play on the new source";
  EXPECT_FALSE(m.Play(-1, Level(0.1f, 0.1f), 1, false));
  EXPECT_FALSE(m.Play(again, nullptr, 1, false));
}

// The game thread and the audio thread at full speed against each other: sanitizers see
// any race, and every sound still ends.
TEST(Mixer, GameAndAudioThreadsRunConcurrently) {
  Mixer m(kRate);
  int s = m.CreateSource();
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<float> buf(256 * 2);
    while (!stop.load()) {
      m.Render(buf.data(), 256);
      // A failed ASSERT returns from this lambda only, which ends the audio thread; the waiting
      // loop below is bounded, so the test still finishes.
      for (float x : buf) ASSERT_LE(std::fabs(x), 1.0f);
    }
  });
  auto clip = Sine(700, 0.005f, 0.8f);
  for (int i = 0; i < 3000; ++i) {
    VoiceId v = m.Play(s, clip, 0.5f, i % 7 == 0);
    m.SetSource(s, {.volume = static_cast<float>(i % 10) / 10.0f,
                    .pitch = 0.5f + static_cast<float>(i % 4) * 0.5f,
                    .mute = i % 13 == 0});
    if (i % 3 == 0) m.Stop(v);
    m.Collect();
  }
  // Loops whose index is not a multiple of 3, such as i = 7, were never stopped and would not end
  // by themselves.
  m.StopSource(s);
  // The audio thread must still be rendering here, since the stopped voices need it to finish;
  // that is why the stop flag is set only afterwards.
  for (int i = 0; i < 2000 && m.PlayingVoices(s) > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m.Collect();
  }
  stop = true;
  audio.join();
  EXPECT_EQ(m.PlayingVoices(s), 0);
}

// A null device moves voices on without mixing them; what plays and when it ends must be
// what a rendering mixer would report, block for block, so headless runs keep sound time.
TEST(Mixer, SkippingKeepsTheTimeRenderingKeeps) {
  struct Case {
    const char* what;
    float pitch;
    bool loop;
    int stopAtBlock;  // -1: never stopped
    int muteAtBlock;  // -1: never muted
  };
  const Case cases[] = {
      {"one-shot", 1.0f, false, -1, -1},
      {"one-shot an octave down", 0.5f, false, -1, -1},
      {"one-shot at double speed", 2.0f, false, -1, -1},
      {"loop stopped", 1.0f, true, 7, -1},
      {"muted one-shot", 1.0f, false, -1, 2},
      {"muted loop stopped", 1.3f, true, 5, 3},
  };
  constexpr int kBlock = 800;  // a frame's worth at 60 frames per second
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mixer rendered(kRate), skipped(kRate);
    Mixer* both[] = {&rendered, &skipped};
    int sources[2];
    VoiceId voices[2];
    // This gives 11657 frames, about 14.6 blocks. At half speed it takes 29.1 blocks, so the run
    // of 30 is only just long enough.
    auto clip = Level(0.3f, 0.1f + 1.0f / 7);  // not a whole number of blocks
    for (int k = 0; k < 2; ++k) {
      sources[k] = both[k]->CreateSource();
      both[k]->SetSource(sources[k], {.volume = 1, .pitch = c.pitch});
      voices[k] = both[k]->Play(sources[k], clip, 1.0f, c.loop);
    }
    std::vector<float> scratch(kBlock * 2);
    for (int block = 0; block < 30; ++block) {
      for (int k = 0; k < 2; ++k) {
        // Changes are made to both mixers before the block is processed, so each takes effect at
        // the same frame in both.
        if (block == c.muteAtBlock)
          both[k]->SetSource(sources[k], {.volume = 1, .pitch = c.pitch, .mute = true});
        if (block == c.stopAtBlock) both[k]->Stop(voices[k]);
      }
      rendered.Render(scratch.data(), kBlock);
      skipped.Skip(kBlock);
      rendered.Collect();
      skipped.Collect();
      ASSERT_EQ(rendered.IsPlaying(voices[0]), skipped.IsPlaying(voices[1])) << "block " << block;
    }
    EXPECT_FALSE(skipped.IsPlaying(voices[1])) << "every case ends within the run";
  }
  // A loop skipped for a while sounds from where rendering would have got to.
  Mixer rendered(kRate), skipped(kRate);
  // After 5600 frames the 4801-sample loop is at sample 799. Neighbouring samples differ by
  // 0.000125, more than the tolerance, so even a one-frame slip would show.
  std::vector<float> ramp(4801);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 8000.0f;
  auto clip = MakeClip("ramp", kRate, 1, ramp);
  rendered.Play(rendered.CreateSource(), clip, 1.0f, true);
  skipped.Play(skipped.CreateSource(), clip, 1.0f, true);
  RenderLeft(rendered, 7 * kBlock);
  for (int b = 0; b < 7; ++b) skipped.Skip(kBlock);
  EXPECT_NEAR(RenderLeft(rendered, 1)[0], RenderLeft(skipped, 1)[0], 1e-4f);
}
