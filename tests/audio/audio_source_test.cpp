/*
 * Checks a single audio source against the null device, which renders into a capture buffer
 * instead of a sound card. The tests set up clips of constant level, step the world and then read
 * levels, lengths and voice counts. Together they pin down timing in real time, mixing of
 * overlapping sounds, stopping and freeing of sources, and behaviour without an audio module.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/core/time.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "tests/audio/audio_test_util.h"

using namespace engine;
using namespace audiotest;

namespace {
AudioSource* MakeSource(const char* name = "source") {
  return CreateObject(name)->AddComponent<AudioSource>();
}

// Left channel of everything the null device rendered since the last call.
std::vector<float> Captured() {
  auto st = AudioSystem::Current()->TakeCapture();
  std::vector<float> left(st.size() / 2);
  // The capture holds left and right samples in turn, so frame i has its left value at index 2 *
  // i.
  for (size_t i = 0; i < left.size(); ++i) left[i] = st[2 * i];
  return left;
}
}  // namespace

TEST(AudioSource, NullDeviceAdvancesWithRealTimeNotGameTime) {
  TestWorld tw({.frameTime = 0.01f, .audio = true});
  ASSERT_NE(AudioSystem::Current(), nullptr);
  EXPECT_FALSE(AudioSystem::Current()->hasDevice());
  AudioSystem::Current()->StartCapture();
  AudioSource* src = MakeSource();
  src->clip = Level(0.5f, 0.25f);
  src->Play();
  // If sound followed the slowed time, only 0.03 s of the clip would have played by the end and it
  // would still be running.
  Time::SetTimeScale(0.1f);  // slow motion does not stretch sound
  tw.StepSeconds(0.2);
  EXPECT_TRUE(src->isPlaying());
  tw.StepSeconds(0.1);
  EXPECT_FALSE(src->isPlaying()) << "a 0.25 s clip is over after 0.3 s of real time";
  auto out = Captured();
  EXPECT_NEAR(static_cast<double>(out.size()), 0.3 * kRate, 1.0)
      << "the device renders each frame's real time";
  EXPECT_NEAR(SoundingLength(out), 0.25 * kRate, 2);
}

TEST(AudioSource, OneShotsOverlapTheClipAndFollowTheSourceSettings) {
  TestWorld tw({.frameTime = 0.01f, .audio = true});
  AudioSystem::Current()->StartCapture();
  AudioSource* music = MakeSource("music");
  music->clip = Level(0.1f, 0.05f);
  music->loop = true;
  music->SetVolume(0.5f);
  music->Play();
  AudioSource* fx = MakeSource("fx");
  fx->PlayOneShot(Level(0.2f, 1.0f), 0.5f);
  fx->PlayOneShot(Level(0.2f, 1.0f));
  tw.Step();
  // The looping clip gives 0.1 * 0.5 = 0.05, and the one-shots give 0.2 * 0.5 = 0.1 and 0.2 * 1 =
  // 0.2, so the sum is 0.35. The loop is only 0.05 s long and has to repeat to stay audible in the
  // later checks.
  EXPECT_NEAR(Captured().back(), 0.05f + 0.1f + 0.2f, 1e-5f);
  EXPECT_EQ(fx->playingVoices(), 2);
  EXPECT_FALSE(fx->isPlaying()) << "one-shots are not the source's own clip";

  fx->SetMute(true);
  tw.Step();
  EXPECT_NEAR(Captured().back(), 0.05f, 1e-5f) << "muting the effects leaves the music";
  EXPECT_TRUE(fx->mute());
  fx->SetMute(false);
  fx->SetPitch(0.5f);
  music->Stop();
  tw.Step();
  // Both one-shots are back at 0.1 + 0.2, so muting silenced them without ending them. Pitch does
  // not alter the level of a constant clip.
  EXPECT_NEAR(Captured().back(), 0.3f, 1e-5f);
  EXPECT_FALSE(music->isPlaying());
  tw.StepSeconds(1.0);
  EXPECT_EQ(fx->playingVoices(), 2) << "at half pitch a one-second sound lasts two";
  // By now 2.1 s have passed at half pitch, which covers 1.05 s of clip, more than its full
  // second.
  tw.StepSeconds(1.1);
  EXPECT_EQ(fx->playingVoices(), 0);
}

TEST(AudioSource, DisablingStopsAndDestroyingFreesTheSource) {
  TestWorld tw({.audio = true});
  AudioSource* src = MakeSource();
  src->clip = Level(0.3f, 2.0f);
  src->playOnAwake = true;
  // The flag is set after the component was added, so the object is switched off and on to give it
  // an enable that sees the flag.
  src->gameObject().SetActive(false);
  src->gameObject().SetActive(true);
  tw.Step();
  EXPECT_TRUE(src->isPlaying()) << "plays on enable";
  src->gameObject().SetActive(false);
  tw.Step(2);
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  EXPECT_FALSE(src->isPlaying()) << "an inactive source does not play";
  // Many more sources than the mixer has, one after the other: each frees its slot.
  for (int i = 0; i < 3 * Mixer::kMaxSources; ++i) {
    AudioSource* s = MakeSource();
    s->PlayOneShot(Level(0.1f, 1.0f));
    ASSERT_EQ(s->playingVoices(), 1) << "source " << i;
    Destroy(&s->gameObject());
    tw.Step();
  }
}

TEST(AudioSource, WithoutAnAudioModuleKeepsSettingsAndPlaysNothing) {
  TestWorld tw;  // no audio module
  // With no system to talk to, the source has to hold volume, pitch and mute itself, and both play
  // calls must do nothing.
  ASSERT_EQ(AudioSystem::Current(), nullptr);
  AudioSource* src = MakeSource();
  src->SetVolume(0.4f);
  src->SetPitch(0.7f);
  src->SetMute(true);
  src->clip = Level(0.3f, 1.0f);
  src->Play();
  src->PlayOneShot(src->clip);
  tw.Step();
  EXPECT_FLOAT_EQ(src->volume(), 0.4f);
  EXPECT_FLOAT_EQ(src->pitch(), 0.7f);
  EXPECT_TRUE(src->mute());
  EXPECT_FALSE(src->isPlaying());
}
