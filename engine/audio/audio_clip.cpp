/*
 * Checks PCM data once, at construction, so that readers such as the mixer can index whole frames
 * without testing again, and writes samples out as 16-bit WAV. The WAV header and data go out byte
 * by byte in little-endian order, whatever the host's own order is.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace engine {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      samples_(std::move(samples)) {
  if (sampleRate_ <= 0)
    throw std::invalid_argument("audio clip '" + name_ + "': sample rate must be positive");
  if (channels_ != 1 && channels_ != 2)
    throw std::invalid_argument("audio clip '" + name_ + "': 1 or 2 channels, not " +
                                std::to_string(channels_));
  // Needs the channel check above, since zero channels would divide by zero here. Three stereo
  // samples are refused; an empty vector passes and makes a clip of 0 frames.
  if (samples_.size() % static_cast<size_t>(channels_) != 0)
    throw std::invalid_argument("audio clip '" + name_ +
                                "': sample count is not a whole number of frames");
  frames_ = static_cast<int>(samples_.size() / static_cast<size_t>(channels_));
}

AudioClipPtr MakeClip(std::string name, int sampleRate, int channels, std::vector<float> samples) {
  return std::make_shared<const AudioClip>(std::move(name), sampleRate, channels,
                                           std::move(samples));
}

namespace {
void Put16(std::ofstream& out, uint16_t v) {
  char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  out.write(b, 2);
}
void Put32(std::ofstream& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xffff));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
}  // namespace

bool WriteWav(const std::filesystem::path& file, int sampleRate, int channels,
              const std::vector<float>& samples) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8-byte start: 100 mono samples are 200 data bytes, so 236 is
  // written for a file of 244.
  Put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<uint16_t>(channels));
  Put32(out, static_cast<uint32_t>(sampleRate));
  // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
  Put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
  Put16(out, static_cast<uint16_t>(channels * 2));
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, dataBytes);
  for (float s : samples) {
    // Without the clamp a loud sample would wrap on narrowing: 1.5 scales to about 49151, which
    // turns negative in 16 bits.
    float c = std::clamp(s, -1.0f, 1.0f);
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  return static_cast<bool>(out);
}

bool WriteWav(const std::filesystem::path& file, const AudioClip& clip) {
  return WriteWav(file, clip.sampleRate(), clip.channels(), clip.samples());
}

}  // namespace engine
