/*
 * Plays a Mixer through the default output device. SDL calls Pull on its audio thread whenever it
 * needs samples, and the mixer renders straight into SDL's buffer. Open starts the audio subsystem
 * and shuts it down again on each failure path; after success that duty passes to the destructor.
 */
#include "engine/audio/sdl_output.h"

#include <cstring>

#include <SDL.h>

#include "engine/audio/mixer.h"

namespace engine {
namespace {
void Pull(void* userdata, Uint8* stream, int len) {
  auto* mixer = static_cast<Mixer*>(userdata);
  // SDL gives the length in bytes: for stereo floats, 4096 bytes are 512 frames.
  mixer->Render(reinterpret_cast<float*>(stream),
                len / static_cast<int>(sizeof(float) * Mixer::kChannels));
}
}  // namespace

std::unique_ptr<SdlOutput> SdlOutput::Open(Mixer& mixer, int bufferFrames, std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = std::string("no audio driver: ") + SDL_GetError();
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!driver || std::strcmp(driver, "dummy") == 0) {
    why = "the audio driver is 'dummy'";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = mixer.sampleRate();
  want.format = AUDIO_F32SYS;
  want.channels = Mixer::kChannels;
  want.samples = static_cast<Uint16>(bufferFrames);
  want.callback = &Pull;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts our float stereo to whatever the card wants.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    why = std::string("no audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlOutput> out(new SdlOutput());
  out->device_ = dev;
  out->name_ = driver;
  SDL_PauseAudioDevice(dev, 0);
  return out;
}

SdlOutput::~SdlOutput() {
  if (device_ != 0) {
    // Closing the device ends the callbacks, so the mixer has to outlive this object.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

}  // namespace engine
