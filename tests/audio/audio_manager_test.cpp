/*
 * Checks the game's audio manager by what can be heard and counted: the level of the captured
 * output, the voices on each source, and the stored switches. Most tests share a fixture whose
 * clips hold a constant level, so a level reveals which clip plays at which volume. Combat sounds
 * go to the source that slow motion pitches down, other effects to a second one and music to a
 * third. Requests take effect in the output only after the world steps, so the tests play, step
 * and then measure. The last tests reach the manager through the level and player hooks.
 */
#include "src/audio/audio_manager.h"

#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/time.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/audio/audio_manager_setup.h"
#include "src/audio/vibration.h"
#include "src/game/level_context.h"
#include "src/player/player_context.h"
#include "src/stage/stage_context.h"

#include "tests/audio/audio_test_util.h"

using namespace engine;
using namespace audiotest;

namespace {
// A manager on three sources, with constant-level clips: what plays can be read off the
// output level.
AudioManager* MakeManager() {
  Construction building;
  SceneObject* root = CreateObject("AudioManager");
  auto* am = root->AddComponent<AudioManager>();
  am->musicAudioSource = CreateObject("Music", root)->AddComponent<AudioSource>();
  am->slowDownAudioSource = CreateObject("SlowDown", root)->AddComponent<AudioSource>();
  am->otherAudioSource = CreateObject("Other", root)->AddComponent<AudioSource>();
  // The attack clips differ in level so that a test can tell from the output which one was picked.
  am->playerAttackSounds = {Level(0.1f, 1), Level(0.2f, 1), Level(0.3f, 1)};
  am->attackSoundsVolume = 0.5f;
  am->playerJumpSound = Level(0.2f, 1);
  am->playerJumpVolume = 0.5f;
  am->enemyPreAttackSound = Level(0.3f, 1);
  am->enemyPreAttackVolume = 0.5f;
  am->enemyAttackSound = Level(0.4f, 1);
  am->enemyAttackVolume = 0.25f;
  am->clickButtonSound = Level(0.5f, 1);
  am->clickButtonVolume = 0.2f;
  am->loseSound = Level(0.6f, 1);
  am->loseSoundVolume = 0.5f;
  am->winSound = Level(0.7f, 1);
  am->winSoundVolume = 0.5f;
  return am;
}

float LastLevel() {
  // Samples are stereo pairs, so the one before the last is the left channel of the newest pair.
  // Taking the capture also empties it, which is why tests call this once just to throw away
  // earlier sound. An empty capture reads as silence.
  auto st = AudioSystem::Current()->TakeCapture();
  return st.empty() ? 0.0f : st[st.size() - 2];
}

struct AudioManagerTest : testing::Test {
  // Frames of 0.01 s keep the arithmetic of the fade tests simple.
  TestWorld tw{{.frameTime = 0.01f, .audio = true}};
  AudioManager* am = nullptr;
  void SetUp() override {
    AudioSystem::Current()->StartCapture();
    am = MakeManager();
    tw.Step();
  }
  // The accessors go through am on each call, so they follow along when a test puts a new manager
  // there.
  AudioSource& slowDown() { return *am->slowDownAudioSource; }
  AudioSource& other() { return *am->otherAudioSource; }
  AudioSource& music() { return *am->musicAudioSource; }
};
}  // namespace

TEST_F(AudioManagerTest, EachEffectPlaysItsClipAtItsVolumeOnItsSource) {
  struct Case {
    const char* name;
    void (*play)(AudioManager&);
    bool combat;  // on the source whose pitch follows slow motion
    float level;  // clip level x volume
  };
  // Each level is the clip's level times the volume set in MakeManager: the enemy attack is 0.4 *
  // 0.25 = 0.1, the win sound 0.7 * 0.5 = 0.35.
  const Case cases[] = {
      {"jump", [](AudioManager& m) { m.PlayPlayerJumpSound(); }, false, 0.1f},
      {"pre-attack", [](AudioManager& m) { m.PlayEnemyPreAttackSound(); }, true, 0.15f},
      {"enemy attack", [](AudioManager& m) { m.PlayEnemyAttackSound(); }, true, 0.1f},
      {"click", [](AudioManager& m) { m.PlayClickButtonSound(); }, false, 0.1f},
      {"lose", [](AudioManager& m) { m.PlayLoseSound(); }, false, 0.3f},
      {"win", [](AudioManager& m) { m.PlayWinSound(); }, false, 0.35f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sources are stopped and the capture is emptied, so voices or samples of the previous
    // case cannot leak into this one.
    slowDown().Stop();
    other().Stop();
    tw.Step();
    LastLevel();
    c.play(*am);
    c.play(*am);  // a second one overlaps the first
    tw.Step();
    EXPECT_EQ((c.combat ? slowDown() : other()).playingVoices(), 2);
    EXPECT_EQ((c.combat ? other() : slowDown()).playingVoices(), 0);
    // Two overlapping voices add up, so two win sounds have to give 0.7.
    EXPECT_NEAR(LastLevel(), 2 * c.level, 1e-4f);
  }
}

TEST_F(AudioManagerTest, AttackSoundIsAUniformPickOnTheCombatSource) {
  std::map<int, int> picks;
  for (int i = 0; i < 300; ++i) {
    slowDown().Stop();
    tw.Step();
    LastLevel();
    am->PlayPlayerAttackSound();
    tw.Step();
    ASSERT_EQ(slowDown().playingVoices(), 1);
    // Dividing by the volume of 0.5 and multiplying by 10 turns the level back into a clip number:
    // clip 2 sounds at 0.2 * 0.5 = 0.1, and 0.1 / 0.5 * 10 = 2. Rounding removes the float error.
    picks[static_cast<int>(std::lround(LastLevel() / 0.5f * 10))]++;  // 1, 2 or 3
  }
  ASSERT_EQ(picks.size(), 3u);
  for (auto [clip, n] : picks) {
    EXPECT_GE(clip, 1);
    EXPECT_LE(clip, 3);
    // An even pick gives 100 of 300 for each clip with a standard deviation of about 8, so a
    // margin of 30 rarely fails by chance.
    EXPECT_NEAR(n, 100, 30) << "clip " << clip;
  }
  am->playerAttackSounds.clear();
  am->PlayPlayerAttackSound();  // nothing to pick from: silence, no crash
}

TEST_F(AudioManagerTest, EffectsSwitchMutesBothEffectSourcesOnlyAndPersists) {
  EXPECT_TRUE(AudioManager::SoundsActive()) << "a fresh installation has sound";
  EXPECT_TRUE(AudioManager::MusicActive());
  am->SetActiveSounds(false);
  EXPECT_TRUE(slowDown().mute());
  EXPECT_TRUE(other().mute());
  EXPECT_FALSE(music().mute());
  EXPECT_EQ(Prefs::GetString(AudioManager::SoundsActiveKey), "False");
  am->SetActiveMusic(false);
  EXPECT_TRUE(music().mute());
  EXPECT_EQ(Prefs::GetString(AudioManager::MusicActiveKey), "False");

  tw.Relaunch();
  // Asked before a new manager exists: the static getters read the stored choice by themselves.
  EXPECT_FALSE(AudioManager::SoundsActive());
  EXPECT_FALSE(AudioManager::MusicActive());
  // The relaunch leaves no usable manager or running capture behind, so both are set up again
  // before anything is played.
  AudioSystem::Current()->StartCapture();
  am = MakeManager();
  tw.Step();
  EXPECT_TRUE(other().mute()) << "the stored choice holds in the next run";
  am->PlayWinSound();
  tw.Step();
  EXPECT_EQ(LastLevel(), 0.0f);
  am->SetActiveSounds(true);
  am->SetActiveMusic(true);
  EXPECT_FALSE(other().mute());
  EXPECT_FALSE(music().mute());
  EXPECT_EQ(Prefs::GetString(AudioManager::SoundsActiveKey), "True");
}

TEST_F(AudioManagerTest, UnreadableStoredSwitchReadsAsOnAndIsRewritten) {
  // The stored text is neither of the two words the manager writes, so it has to fall back to the
  // default, which is on.
  Prefs::SetString(AudioManager::SoundsActiveKey, "yes please");
  EXPECT_TRUE(AudioManager::SoundsActive());
  am->SetActiveSounds(false);
  EXPECT_EQ(Prefs::GetString(AudioManager::SoundsActiveKey), "False");
}

TEST_F(AudioManagerTest, SlowDownPitchChangesTheCombatSourceOnly) {
  am->SetSlowDownAudioSourcePitch(am->SlowPitch);
  EXPECT_FLOAT_EQ(slowDown().pitch(), am->SlowPitch);
  EXPECT_FLOAT_EQ(other().pitch(), 1.0f);
  EXPECT_FLOAT_EQ(music().pitch(), 1.0f);
}

TEST_F(AudioManagerTest, FadeStepsFollowTheScaledFrameTime) {
  am->SetMusicASVolume(0.9f);
  // Frames of 0.01 s, a fade of 0.03 s: start, two thirds of the way... then exact.
  am->SetMusicVolumeSmooth(0.3f, 0.03f);
  std::vector<float> seen{music().volume()};
  for (int i = 0; i < 4; ++i) {
    tw.Step();
    seen.push_back(music().volume());
  }
  // Each frame moves the volume by (0.9 - 0.3) * 0.01 / 0.03 = 0.2. The first value is read before
  // any step, so the request alone changes nothing, and the fifth shows that the fade stops at its
  // target instead of going on to 0.1.
  const std::vector<float> expected{0.9f, 0.7f, 0.5f, 0.3f, 0.3f};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(seen[i], expected[i], 1e-4f) << "frame " << i;

  am->SetMusicVolumeSmooth(0.8f, 0);
  EXPECT_FLOAT_EQ(music().volume(), 0.8f) << "no time: at once";
  // A negative time is treated like zero: the target is set within the call, without waiting for a
  // frame.
  am->SetMusicVolumeSmooth(0.2f, -1);
  EXPECT_FLOAT_EQ(music().volume(), 0.2f);
}

TEST_F(AudioManagerTest, FadeRequestedDuringAnotherStartsFromTheVolumeReached) {
  am->SetMusicASVolume(1.0f);
  am->SetMusicVolumeSmooth(0.0f, 0.7f);
  tw.StepSeconds(0.35);
  const float reached = music().volume();
  // Half of 0.7 s has passed, so the volume is near 0.5. One frame moves it by about 0.014, and
  // the margin leaves room for two.
  EXPECT_NEAR(reached, 0.5f, 0.03f);
  am->SetMusicVolumeSmooth(am->MusicInGameVolume, 0.7f);
  float prev = music().volume();
  EXPECT_FLOAT_EQ(prev, reached) << "no jump back to where the first fade began";
  // Eighty frames are 0.8 s, enough for the second fade of 0.7 s to finish. The volume may only
  // fall on the way, so the in-game volume must not lie above the level reached.
  for (int i = 0; i < 80; ++i) {
    tw.Step();
    float v = music().volume();
    ASSERT_LE(v, prev + 1e-6f) << "the old fade no longer pulls the volume";
    prev = v;
  }
  EXPECT_FLOAT_EQ(music().volume(), am->MusicInGameVolume);
}

TEST_F(AudioManagerTest, FadeLastsLongerInRealTimeDuringSlowMotion) {
  am->SetMusicASVolume(1.0f);
  Time::SetTimeScale(0.5f);
  am->SetMusicVolumeSmooth(0.0f, 0.7f);
  tw.StepSeconds(0.7);
  EXPECT_NEAR(music().volume(), 0.5f, 0.03f) << "half done after its length in real time";
  // At half speed, 0.7 s and 0.72 s of real time make 0.71 s of scaled time, just past the fade's
  // 0.7 s.
  tw.StepSeconds(0.72);
  EXPECT_FLOAT_EQ(music().volume(), 0.0f);
}

TEST_F(AudioManagerTest, SecondManagerDestroysItselfAndTheFirstStaysInstance) {
  EXPECT_EQ(AudioManager::Instance, am);
  AudioManager* second = MakeManager();
  SceneObject* secondObject = &second->gameObject();
  // The Ref turns false once the object is destroyed, while the plain pointers to the second
  // manager must not be used after the next step.
  Ref<SceneObject> watch(secondObject);
  tw.Step();
  EXPECT_FALSE(watch) << "the second copy's object is gone";
  EXPECT_EQ(AudioManager::Instance, am);
  Destroy(&am->gameObject());
  tw.Step();
  EXPECT_FALSE(AudioManager::Instance) << "a destroyed manager reads as none";
  // With the old instance gone, a new manager can take the place instead of removing itself.
  AudioManager* third = MakeManager();
  tw.Step();
  EXPECT_EQ(AudioManager::Instance, third);
}

TEST(AudioManagerScene, PlacedManagerLoopsItsMusicAndPlaysEverySynthesisedEffect) {
  TestWorld tw({.audio = true});
  RegisterAudioTemplate();
  SceneObject* root = Templates::Instantiate("AudioManager");
  ASSERT_NE(root, nullptr);
  AudioManager* am = root->GetComponent<AudioManager>();
  tw.Step();
  ASSERT_EQ(AudioManager::Instance, am);
  EXPECT_TRUE(am->musicAudioSource->isPlaying());
  EXPECT_FLOAT_EQ(am->musicAudioSource->volume(), am->MusicInLobbyVolume);
  EXPECT_LT(am->MusicInGameVolume, am->MusicInLobbyVolume) << "music steps back while playing";
  EXPECT_LT(am->SlowPitch, 1.0f);
  am->PlayPlayerAttackSound();
  am->PlayEnemyPreAttackSound();
  am->PlayEnemyAttackSound();
  am->PlayPlayerJumpSound();
  am->PlayClickButtonSound();
  am->PlayLoseSound();
  am->PlayWinSound();
  tw.Step();
  // The player's attack and the two enemy sounds share the combat source; jump, click, lose and
  // win are on the other.
  EXPECT_EQ(am->slowDownAudioSource->playingVoices(), 3);
  EXPECT_EQ(am->otherAudioSource->playingVoices(), 4);
  // Long enough for the effects to die out, so that only something looping can still be playing.
  tw.StepSeconds(30);
  EXPECT_TRUE(am->musicAudioSource->isPlaying()) << "the music loops past its length";
  EXPECT_EQ(am->otherAudioSource->playingVoices(), 0);
  ASSERT_NE(root->GetComponent<Vibration>(), nullptr);
}

// Where the sounds are made between frames (the page), the manager is built before they
// are: what is asked for meanwhile is silence, and each clip is taken up as it is made,
// the music starting as soon as it is there, muted if the player switched music off.
TEST(AudioManagerScene, ClipsMadeAfterTheSceneIsBuiltAreTakenUpAsTheyCome) {
  for (const bool musicOn : {true, false}) {
    SCOPED_TRACE(musicOn ? "music on" : "music off");
    TestWorld tw({.audio = true});
    // The choice is stored before the manager is built, so it has to be applied to music that
    // arrives much later.
    AudioManager::SetMusicActive(musicOn);
    SoundSetMaker maker;
    SceneObject* root = CreateObject("AudioManager");
    AudioManager* am = BuildAudioManager(*root, {}, &maker);
    tw.Step();
    EXPECT_FALSE(am->musicAudioSource->isPlaying());
    am->PlayClickButtonSound();
    am->PlayPlayerAttackSound();
    am->PlayWinSound();
    tw.Step();
    EXPECT_EQ(am->otherAudioSource->playingVoices(), 0) << "silence, not a crash";
    EXPECT_EQ(am->slowDownAudioSource->playingVoices(), 0);

    maker.Step();  // the click comes first: the start screen plays it
    tw.Step();
    am->PlayClickButtonSound();
    // The win clip has not been made yet, so the single voice counted below is the click.
    am->PlayWinSound();
    tw.Step();
    EXPECT_EQ(am->otherAudioSource->playingVoices(), 1);
    EXPECT_FALSE(am->musicAudioSource->isPlaying());

    // Step returns true while there is more to make, so the empty loop finishes the whole set.
    while (maker.Step()) {
    }
    tw.Step();
    EXPECT_TRUE(am->musicAudioSource->isPlaying());
    EXPECT_EQ(am->musicAudioSource->mute(), !musicOn);
    const GameSounds whole = GameSounds::Get();
    EXPECT_EQ(am->musicAudioSource->clip->samples(), whole.music->samples());
    ASSERT_EQ(am->playerAttackSounds.size(), 4u);
    for (const auto& cut : am->playerAttackSounds) EXPECT_TRUE(cut);
    for (const auto& clip : {am->playerJumpSound, am->enemyPreAttackSound, am->enemyAttackSound,
                             am->loseSound, am->winSound})
      EXPECT_TRUE(clip);
    am->PlayWinSound();
    am->PlayPlayerAttackSound();
    tw.Step();
    // At least one, as the click from before may still be sounding. The combat source has exactly
    // one voice, because the attack asked for earlier was silent and left none.
    EXPECT_GE(am->otherAudioSource->playingVoices(), 1);
    EXPECT_EQ(am->slowDownAudioSource->playingVoices(), 1);
    // The music already playing is not restarted by later frames.
    tw.StepSeconds(1);
    EXPECT_TRUE(am->musicAudioSource->isPlaying());
  }
}

TEST(VibrationComponent, BuzzesThirtyMillisecondsPerDeadEnemyWhileOn) {
  TestWorld tw;
  auto* v = CreateObject("Vibration")->AddComponent<Vibration>();
  v->StartVibration();
  v->StartVibration();
  EXPECT_EQ(tw.vibrations(), std::vector<int>({30, 30}));
  // The switch is looked at on each call, so the list keeps the two earlier entries and gains
  // none.
  VibrationService::SetVibroActive(false);
  v->StartVibration();
  EXPECT_EQ(tw.vibrations().size(), 2u);
}

TEST_F(AudioManagerTest, LevelFlowReachesTheManagerThroughItsHooksWhileItLives) {
  Destroy(&am->gameObject());
  tw.Step();
  AudioSystem::Current()->StartCapture();
  am = MakeManager();
  tw.Step();
  // This is a reference to the context's own binding, not a copy, so it shows the manager's
  // destruction further down.
  Bound<ILevelAudio>& h = LevelContext::Of().audio;
  EXPECT_FLOAT_EQ(h->GetMusicInGameVolume(), am->MusicInGameVolume);
  h->PlayWinSound();
  h->PlayLoseSound();
  h->PlayClickButtonSound();
  h->SetMusicVolumeSmooth(0.1f, 0);
  tw.Step();
  EXPECT_EQ(other().playingVoices(), 3);
  EXPECT_FLOAT_EQ(music().volume(), 0.1f);
  Destroy(&am->gameObject());
  tw.Step();
  EXPECT_FALSE(h.IsBound()) << "a destroyed manager is skipped";
  // Calling through the empty hook has to be harmless, since level code does not ask first whether
  // a manager exists.
  h->PlayWinSound();
}

TEST_F(AudioManagerTest, PlayerReachesSoundsPitchAndVibrationThroughItsHooks) {
  Destroy(&am->gameObject());
  tw.Step();
  am = MakeManager();
  tw.Step();
  Bound<IPlayerSounds>& h = PlayerContext::Of().sounds;
  h->PlayPlayerJumpSound();
  h->PlayPlayerAttackSound();
  tw.Step();
  EXPECT_EQ(other().playingVoices(), 1);
  EXPECT_EQ(slowDown().playingVoices(), 1);
  // The argument selects the normal pitch: false sets SlowPitch and true goes back to 1.
  h->SetSlowMotionPitch(false);
  EXPECT_FLOAT_EQ(slowDown().pitch(), am->SlowPitch);
  h->SetSlowMotionPitch(true);
  EXPECT_FLOAT_EQ(slowDown().pitch(), 1.0f);
  h->Vibrate(200);
  EXPECT_EQ(tw.vibrations(), std::vector<int>({200}));
}
