/*
 * Ties a component to a slot in the current audio system's mixer, taken when first needed and
 * checked again on later calls. Settings are kept in params_ and pushed to the slot on attaching
 * and on each change, so they hold even while there is no mixer. Disabling stops the voices but
 * keeps the slot; destroying gives it back.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {

Mixer* AudioSource::Attach() {
  AudioSystem* sys = AudioSystem::Current();
  if (!sys) return nullptr;
  // A slot number means something only in the mixer that issued it, so a different mixer calls for
  // a new slot.
  if (mixer_ == &sys->mixer() && slot_ >= 0) return mixer_;
  mixer_ = &sys->mixer();
  slot_ = mixer_->CreateSource();
  if (slot_ < 0) {
    Log::Warn("audio: no free source for '", name(), "'; it stays silent");
    // Forgetting the mixer makes the next call try again for a slot.
    mixer_ = nullptr;
    return nullptr;
  }
  mixer_->SetSource(slot_, params_);
  return mixer_;
}

void AudioSource::Release() {
  AudioSystem* sys = AudioSystem::Current();
  // mixer_ may outlive the mixer it points to, so it is compared with the current one before being
  // used.
  if (mixer_ && sys && mixer_ == &sys->mixer() && slot_ >= 0) mixer_->ReleaseSource(slot_);
  mixer_ = nullptr;
  slot_ = -1;
  main_ = {};
}

void AudioSource::SetVolume(float volume) {
  params_.volume = std::clamp(volume, 0.0f, 1.0f);
  if (Mixer* m = Attach()) m->SetSource(slot_, params_);
}

void AudioSource::SetPitch(float pitch) {
  params_.pitch = std::clamp(pitch, 0.0f, Mixer::kMaxPitch);
  if (Mixer* m = Attach()) m->SetSource(slot_, params_);
}

void AudioSource::SetMute(bool mute) {
  params_.mute = mute;
  if (Mixer* m = Attach()) m->SetSource(slot_, params_);
}

void AudioSource::Play() {
  if (!isActiveAndEnabled() || !clip) return;
  Mixer* m = Attach();
  if (!m) return;
  // The old voice fades out while the new one starts, so both sound for a few milliseconds;
  // one-shots carry on.
  m->Stop(main_);
  main_ = m->Play(slot_, clip, 1.0f, loop);
}

void AudioSource::Stop() {
  if (Mixer* m = Attach()) m->StopSource(slot_);
  // isPlaying turns false at once, though playingVoices still counts the voices fading out.
  main_ = {};
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!isActiveAndEnabled() || !oneShot) return;
  if (Mixer* m = Attach()) m->Play(slot_, oneShot, volumeScale, false);
}

bool AudioSource::isPlaying() const {
  return mixer_ && AudioSystem::Current() && mixer_ == &AudioSystem::Current()->mixer() &&
         mixer_->IsPlaying(main_);
}

int AudioSource::playingVoices() const {
  if (!mixer_ || !AudioSystem::Current() || mixer_ != &AudioSystem::Current()->mixer() || slot_ < 0)
    return 0;
  return mixer_->PlayingVoices(slot_);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Release(); }

}  // namespace engine
