#pragma once
// The audio module of the runtime: owns the mixer and its output. On a machine with a
// sound card the mixer is pulled by SDL's audio thread. Without one (CI, headless runs,
// SDL_AUDIODRIVER=dummy) it uses the null device: the frame loop itself moves the voices on
// by each frame's worth of real time without mixing them, so clips still end on time,
// sources still report what plays, and nothing fails. Tests that capture get the mix
// rendered for real.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/platform/runtime.h"

namespace engine {

class SdlOutput;

enum class AudioOutput {
  Device,  // the sound card when there is one, else the null device
  Null,    // always the null device
};

struct AudioSystemConfig {
  AudioOutput output = AudioOutput::Device;
  int sampleRate = 48000;
  int bufferFrames = 512;  // device buffer; about 10 ms
};

class AudioSystem : public Module {
 public:
  explicit AudioSystem(AudioSystemConfig config = {});
  ~AudioSystem() override;

  // Adds the module to `runtime` (once; a second call returns the first).
  static AudioSystem* Install(Runtime& runtime, AudioSystemConfig config = {});
  // The installed module, or null when the runtime has no audio.
  static AudioSystem* Current() { return current_; }

  Mixer& mixer() { return *mixer_; }
  int sampleRate() const { return mixer_->sampleRate(); }
  // True when a sound card plays the mix.
  bool hasDevice() const { return output_ != nullptr; }
  const std::string& deviceDescription() const { return description_; }
  // The listener's volume: scales everything.
  void SetMasterVolume(float volume) { mixer_->SetMasterVolume(volume); }

  // Null device only: keep every rendered frame (interleaved stereo) until taken.
  void StartCapture();
  std::vector<float> TakeCapture();
  // Null device only: plays `seconds` of real time now (what a frame does on its own);
  // rendered only while capturing.
  void Advance(double seconds);

  void AfterLateUpdate() override;

 private:
  static inline AudioSystem* current_ = nullptr;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<SdlOutput> output_;
  std::string description_;
  std::vector<float> scratch_;
  std::vector<float> capture_;
  bool capturing_ = false;
  double owed_ = 0;  // null device: frames of real time not yet rendered
};

}  // namespace engine
