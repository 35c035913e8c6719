/*
 * Plays one-shot effects, mutes and pitches their sources, and fades the music with a routine that
 * advances once a frame. On creation the component claims the single instance and gives the level
 * and player contexts adapters that forward their calls to it; Start then applies the stored
 * switches to the sources. Playing never consults the switches, which act only through each
 * source's mute. Sources are looked up on every call, so a missing one turns that call into
 * nothing.
 */
#include "src/audio/audio_manager.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/switch_setting.h"
#include "engine/platform/vibration.h"
#include "engine/scene/world.h"

#include "src/game/level_context.h"
#include "src/player/player_context.h"

using engine::AudioSource;

namespace {

// Holds a plain reference, so it must not be used after the manager is gone; OnCreate therefore
// names the manager as the second argument to Own.
class LevelAudioBinding final : public ILevelAudio {
 public:
  explicit LevelAudioBinding(AudioManager& audio) : audio_(audio) {}
  void PlayClickButtonSound() override { audio_.PlayClickButtonSound(); }
  void PlayWinSound() override { audio_.PlayWinSound(); }
  void PlayLoseSound() override { audio_.PlayLoseSound(); }
  void SetMusicVolumeSmooth(float volume, float time) override {
    audio_.SetMusicVolumeSmooth(volume, time);
  }
  float GetMusicInGameVolume() const override { return audio_.MusicInGameVolume; }

 private:
  AudioManager& audio_;
};

class PlayerSoundsBinding final : public IPlayerSounds {
 public:
  explicit PlayerSoundsBinding(AudioManager& audio) : audio_(audio) {}
  void PlayPlayerJumpSound() override { audio_.PlayPlayerJumpSound(); }
  void PlayPlayerAttackSound() override { audio_.PlayPlayerAttackSound(); }
  void PlayEnemyPreAttackSound() override { audio_.PlayEnemyPreAttackSound(); }
  void PlayEnemyAttackSound() override { audio_.PlayEnemyAttackSound(); }
  void SetSlowMotionPitch(bool normal) override {
    // SlowPitch is read at each call, so a changed value is heard from the next switch to slow
    // motion, not during the current one.
    audio_.SetSlowDownAudioSourcePitch(normal ? 1.0f : audio_.SlowPitch);
  }
  // The vibration service is the platform's and outlives any scene.
  void Vibrate(int milliseconds) override { engine::VibrationService::Vibrate(milliseconds); }

 private:
  AudioManager& audio_;
};

}  // namespace

bool AudioManager::SoundsActive() { return engine::ReadSwitch(SoundsActiveKey, true); }
void AudioManager::SetSoundsActive(bool active) { engine::WriteSwitch(SoundsActiveKey, active); }
bool AudioManager::MusicActive() { return engine::ReadSwitch(MusicActiveKey, true); }
void AudioManager::SetMusicActive(bool active) { engine::WriteSwitch(MusicActiveKey, active); }

// The adapters are registered only after the claim succeeds, so a manager that gives way never
// puts a reference to itself in the contexts.
void AudioManager::OnCreate() {
  // A second manager gives way to the first and takes its scene object with it.
  if (!engine::ClaimSingleInstance(this, Instance)) return;
  // The level flow and the ninja reach the sounds for as long as this one lives.
  LevelContext::Of().audio.Own(std::make_unique<LevelAudioBinding>(*this), this);
  PlayerContext::Of().sounds.Own(std::make_unique<PlayerSoundsBinding>(*this), this);
}

void AudioManager::Start() {
  // The player's choices hold from the first frame, in every scene, even before a
  // settings panel applies them.
  if (AudioSource* s = slowDownAudioSource.Get()) s->SetMute(!SoundsActive());
  if (AudioSource* s = otherAudioSource.Get()) s->SetMute(!SoundsActive());
  if (AudioSource* s = musicAudioSource.Get()) s->SetMute(!MusicActive());
}

void AudioManager::PlayOn(engine::Ref<AudioSource>& source, const engine::AudioClipPtr& clip,
                          float volume) {
  if (AudioSource* s = source.Get()) s->PlayOneShot(clip, volume);
}

void AudioManager::PlayPlayerAttackSound() {
  // An empty list has no valid index to draw, so the attack stays silent.
  if (playerAttackSounds.empty()) return;
  // The index must stay below the size: with three sounds, 0, 1 or 2.
  int i = engine::Random::Range(0, static_cast<int>(playerAttackSounds.size()));
  PlayOn(slowDownAudioSource, playerAttackSounds[static_cast<size_t>(i)], attackSoundsVolume);
}

void AudioManager::PlayPlayerJumpSound() {
  PlayOn(otherAudioSource, playerJumpSound, playerJumpVolume);
}
void AudioManager::PlayEnemyPreAttackSound() {
  PlayOn(slowDownAudioSource, enemyPreAttackSound, enemyPreAttackVolume);
}
void AudioManager::PlayEnemyAttackSound() {
  PlayOn(slowDownAudioSource, enemyAttackSound, enemyAttackVolume);
}
void AudioManager::PlayClickButtonSound() {
  PlayOn(otherAudioSource, clickButtonSound, clickButtonVolume);
}
void AudioManager::PlayLoseSound() { PlayOn(otherAudioSource, loseSound, loseSoundVolume); }
void AudioManager::PlayWinSound() { PlayOn(otherAudioSource, winSound, winSoundVolume); }

// Muting acts on the sources at once, while the stored switch is what Start reads in a later
// scene. It is stored even when a source is missing.
void AudioManager::SetActiveSounds(bool active) {
  if (AudioSource* s = slowDownAudioSource.Get()) s->SetMute(!active);
  if (AudioSource* s = otherAudioSource.Get()) s->SetMute(!active);
  SetSoundsActive(active);
}

void AudioManager::SetActiveMusic(bool active) {
  if (AudioSource* s = musicAudioSource.Get()) s->SetMute(!active);
  SetMusicActive(active);
}

void AudioManager::SetSlowDownAudioSourcePitch(float pitch) {
  if (AudioSource* s = slowDownAudioSource.Get()) s->SetPitch(pitch);
}

// A direct call during a fade does not last: the fade's next step writes its own volume over it.
void AudioManager::SetMusicASVolume(float vol) {
  if (AudioSource* s = musicAudioSource.Get()) s->SetVolume(vol);
}

// The old fade must stop first, or both routines would write the volume every frame and pull it
// towards different targets.
void AudioManager::SetMusicVolumeSmooth(float vol, float time) {
  StopRoutine(musicVolumeSequence);
  musicVolumeSequence = StartRoutine(SetMusicVolumeSmoothProcess(vol, time));
}

// Interpolates by the share of time gone: from 0.5 to 0.3 over 1 second, with 0.25 left, the
// volume is 0.5 - 0.2 * 0.75 = 0.35. A zero or negative time skips the loop, and with it the
// division, and goes straight to the target.
engine::Routine AudioManager::SetMusicVolumeSmoothProcess(float vol, float time) {
  const float start = musicAudioSource ? musicAudioSource->volume() : 0.0f;
  float remaining = time;
  const float total = time;
  while (remaining > 0) {
    SetMusicASVolume(start + (vol - start) * (1.0f - remaining / total));
    remaining -= engine::Time::deltaTime();
    co_await engine::NextFrame{};
  }
  // The loop's last write still has time remaining and so falls short of the target; this one
  // lands on it exactly.
  SetMusicASVolume(vol);
}
