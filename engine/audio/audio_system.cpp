/*
 * Owns the mixer and settles who drives it: the SDL output if one opens, otherwise the frame loop
 * through Advance. With a device, the frame loop only collects finished voices, because rendering
 * belongs to the audio thread.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/audio/sdl_output.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {
constexpr int kNullBlockFrames = 1024;
}

AudioSystem::AudioSystem(AudioSystemConfig config)
    : mixer_(std::make_unique<Mixer>(config.sampleRate)) {
  assert(!current_ && "one audio system at a time");
  current_ = this;
  if (config.output == AudioOutput::Device) {
    std::string why;
    // Failing to open a device is no error: the reason goes into the description and the null
    // device takes over.
    output_ = SdlOutput::Open(*mixer_, config.bufferFrames, why);
    if (output_) {
      description_ = "SDL audio (" + output_->name() + ")";
    } else {
      description_ = "null device (" + why + ")";
      Log::Info("audio: ", description_);
    }
  } else {
    description_ = "null device";
  }
  if (!output_) scratch_.resize(static_cast<size_t>(kNullBlockFrames) * Mixer::kChannels);
}

AudioSystem::~AudioSystem() {
  output_.reset();  // the audio thread stops before the mixer goes
  mixer_.reset();
  current_ = nullptr;
}

AudioSystem* AudioSystem::Install(Runtime& runtime, AudioSystemConfig config) {
  if (auto* existing = runtime.GetModule<AudioSystem>()) return existing;
  return runtime.AddModule<AudioSystem>(config);
}

void AudioSystem::StartCapture() {
  capturing_ = true;
  capture_.clear();
}

std::vector<float> AudioSystem::TakeCapture() {
  std::vector<float> out;
  // Capturing stays on, so later frames gather in the emptied buffer.
  out.swap(capture_);
  return out;
}

void AudioSystem::Advance(double seconds) {
  if (output_) return;
  // Carries the fraction of a frame to the next call so that time does not drift. At 48000 Hz,
  // 0.0167 s is 801.6 frames: 801 are played and 0.6 kept, and the next call plays 802.
  owed_ += std::max(0.0, seconds) * mixer_->sampleRate();
  int frames = static_cast<int>(std::floor(owed_));
  owed_ -= frames;
  while (frames > 0) {
    // scratch_ holds one block, so 2500 frames go as 1024, 1024 and 452.
    int n = std::min(frames, kNullBlockFrames);
    if (capturing_) {
      mixer_->Render(scratch_.data(), n);
      capture_.insert(capture_.end(), scratch_.begin(), scratch_.begin() + n * Mixer::kChannels);
    } else {
      mixer_->Skip(n);  // nobody listens: the voices move on, no sample is mixed
    }
    frames -= n;
  }
  mixer_->Collect();
}

void AudioSystem::AfterLateUpdate() {
  if (output_)
    mixer_->Collect();
  else
    Advance(Time::unscaledDeltaTime());
}

}  // namespace engine
