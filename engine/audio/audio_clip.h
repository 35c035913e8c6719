#pragma once
// A clip: PCM samples in memory, mono or interleaved stereo, as floats in [-1, 1].
// Clips are immutable once built and shared: a source holds a clip by shared pointer, and
// the mixer keeps it alive for as long as a voice plays it.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  // Sample frames (one sample per channel).
  int frames() const { return frames_; }
  float length() const { return static_cast<float>(frames_) / static_cast<float>(sampleRate_); }
  const std::vector<float>& samples() const { return samples_; }
  const float* data() const { return samples_.data(); }

 private:
  std::string name_;
  int sampleRate_;
  int channels_;
  int frames_;
  std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

AudioClipPtr MakeClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

// 16-bit PCM WAV, for listening to what the synthesiser makes. False when the file
// cannot be written.
bool WriteWav(const std::filesystem::path& file, const AudioClip& clip);
bool WriteWav(const std::filesystem::path& file, int sampleRate, int channels,
              const std::vector<float>& samples);

}  // namespace engine
