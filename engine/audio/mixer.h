#pragma once
// Our mixer: sources (volume, pitch, mute) and the voices that play clips on them.
//
// It has two halves. The main thread creates sources, starts and stops voices and changes
// source parameters; the audio thread (the device callback, or the frame loop itself when
// there is no device) calls Render. The halves meet only through a fixed-size lock-free
// command queue and one atomic word per voice, so neither ever waits for the other and
// the render path allocates nothing.
//
// Every voice of a source follows the source's volume, pitch and mute while it plays, as
// one-shots on a game audio source do. Pitch resamples: 0.5 plays an octave lower and
// twice as long. Gain changes are ramped over a few milliseconds so that volume fades,
// mutes and stops never click. The sum of all voices passes a soft limiter, so however
// many sounds overlap the output stays within [-1, 1].

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/spsc_ring.h"

namespace engine {

struct SourceParams {
  float volume = 1;
  float pitch = 1;
  bool mute = false;
};

// A started voice. Generations make stale ids harmless after the slot is reused.
struct VoiceId {
  int slot = -1;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
};

class Mixer {
 public:
  static constexpr int kMaxSources = 64;
  static constexpr int kMaxVoices = 64;
  static constexpr int kChannels = 2;  // Render writes interleaved stereo
  static constexpr float kMaxPitch = 4.0f;

  explicit Mixer(int sampleRate);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int sampleRate() const { return sampleRate_; }

  // ---- main thread ----
  // A free source slot with default parameters; -1 when every slot is taken.
  int CreateSource();
  // Stops the source's voices and frees the slot.
  void ReleaseSource(int source);
  void SetSource(int source, const SourceParams& params);
  const SourceParams& source(int source) const;
  // Starts `clip` on `source` at `volume` (times the source's volume). A null id when the
  // sound is dropped: no clip, a bad source, all voices busy, or the queue full.
  VoiceId Play(int source, AudioClipPtr clip, float volume, bool loop);
  void Stop(VoiceId voice);
  void StopSource(int source);
  void SetMasterVolume(float volume);
  float masterVolume() const { return master_; }
  // Playing as far as the main thread knows: started and not yet finished by the audio
  // thread (a stop that is still fading counts as playing).
  bool IsPlaying(VoiceId voice) const;
  int PlayingVoices(int source) const;
  // Once per frame: frees the voices the audio thread has finished (releasing their
  // clips) and retries commands that found the queue full.
  void Collect();
  // Sounds and commands lost to a full queue or a full voice table (diagnostics).
  uint64_t dropped() const { return dropped_; }

  // ---- audio thread ----
  // Applies queued commands, then mixes `frames` stereo frames into `out` (overwritten).
  void Render(float* out, int frames);
  // Applies queued commands and moves every voice on by `frames` as Render would (clips
  // end, loops wrap, fades finish) without mixing a sample: for a null device nobody hears.
  void Skip(int frames);

 private:
  struct Command {
    enum class Kind : uint8_t { Source, Start, Stop, Master } kind = Kind::Source;
    bool loop = false;
    int slot = 0;  // source for Source; voice for Start and Stop
    int source = 0;
    uint32_t generation = 0;
    const AudioClip* clip = nullptr;
    float volume = 1;
    SourceParams params;
  };
  struct MainSource {
    bool used = false;
    bool dirty = false;  // parameters not yet queued
    SourceParams params;
  };
  struct MainVoice {
    bool busy = false;
    bool stopPending = false;
    int source = -1;
    uint32_t generation = 0;
    AudioClipPtr clip;  // kept alive until the audio thread is done with it
  };
  struct Voice {
    bool active = false;
    bool loop = false;
    bool stopping = false;
    int source = 0;
    uint32_t generation = 0;
    const AudioClip* clip = nullptr;
    double position = 0;  // in clip frames
    float volume = 1;
    float gain = 0;  // gain applied at the end of the last render
  };

  bool Send(const Command& c);
  bool FlushSource(int source);
  bool ValidSource(int source) const {
    return source >= 0 && source < kMaxSources && sources_[source].used;
  }
  void Apply(const Command& c);
  void MixVoice(Voice& v, int slot, float* out, int frames);
  void SkipVoice(Voice& v, int slot, int frames);
  // The gain a voice ramps towards, and the ramp's length.
  float TargetGain(const Voice& v) const;
  int RampFrames() const;
  void ApplyQueued();
  void Finish(Voice& v, int slot);

  int sampleRate_;
  // main thread
  MainSource sources_[kMaxSources];
  MainVoice voices_[kMaxVoices];
  float master_ = 1;
  bool masterDirty_ = false;
  uint32_t nextGeneration_ = 1;
  int nextVoice_ = 0;
  uint64_t dropped_ = 0;
  // shared
  SpscRing<Command, 1024> queue_;
  std::atomic<uint32_t> finished_[kMaxVoices];
  // audio thread
  SourceParams live_[kMaxSources];
  Voice liveVoices_[kMaxVoices];
  float liveMaster_ = 1;
};

}  // namespace engine
