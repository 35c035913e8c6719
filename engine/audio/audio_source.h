#pragma once
// A sound source on a scene object: a volume, a pitch and a mute switch that apply to
// everything it plays; a clip of its own, started with Play (looping, for music), and any
// number of overlapping one-shots. Without an audio module in the runtime a source keeps
// its settings and plays nothing.

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/scene/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  AudioClipPtr clip;         // what Play plays
  bool loop = false;         // Play repeats the clip until stopped
  bool playOnAwake = false;  // Play when enabled

  float volume() const { return params_.volume; }
  void SetVolume(float volume);
  float pitch() const { return params_.pitch; }
  void SetPitch(float pitch);
  bool mute() const { return params_.mute; }
  void SetMute(bool mute);

  // Starts `clip` from its beginning (restarting it if it plays).
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  // Plays `oneShot` once at `volumeScale` times the source's volume, over whatever
  // already plays.
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
  // Whether the source's own clip plays (one-shots do not count).
  bool isPlaying() const;
  // Every voice of this source that still sounds, one-shots included.
  int playingVoices() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Mixer* Attach();
  void Release();

  SourceParams params_;
  int slot_ = -1;
  Mixer* mixer_ = nullptr;
  VoiceId main_;
};

}  // namespace engine
