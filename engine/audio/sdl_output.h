#pragma once
// The sound card, through SDL. Kept behind this opaque type so no SDL header spreads.

#include <memory>
#include <string>

namespace engine {

class Mixer;

class SdlOutput {
 public:
  // Opens the default playback device and starts pulling from `mixer` on SDL's audio
  // thread. Null when there is no usable device (no driver, no card, or SDL's "dummy"
  // driver, which would only throw the sound away on a thread of its own; the frame-clocked
  // null device does that deterministically). `why` says what happened.
  static std::unique_ptr<SdlOutput> Open(Mixer& mixer, int bufferFrames, std::string& why);
  ~SdlOutput();
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;

  const std::string& name() const { return name_; }

 private:
  SdlOutput() = default;
  uint32_t device_ = 0;
  std::string name_;
};

}  // namespace engine
