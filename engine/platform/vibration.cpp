/*
 * Passes a buzz request to the installed vibrator once the stored switch allows it, and supplies
 * one that rumbles a game controller through SDL. That one starts SDL's controller subsystem and
 * looks for a pad only when a buzz is asked for.
 */
#include "engine/platform/vibration.h"

#include <algorithm>

#include <SDL.h>

#include "engine/platform/switch_setting.h"

namespace engine {

bool VibrationService::VibroActive() { return ReadSwitch(VibroActiveKey, true); }

void VibrationService::SetVibroActive(bool active) { WriteSwitch(VibroActiveKey, active); }

void VibrationService::Vibrate(int milliseconds) {
  // The settings store is read last, so without a vibrator it is not needed at all.
  if (milliseconds <= 0 || !vibrator_ || !VibroActive()) return;
  vibrator_->Vibrate(milliseconds);
}

namespace {
// A buzz longer than this is a mistake; a phone would cap it too.
constexpr int kMaxMilliseconds = 5000;

class ControllerRumble : public Vibrator {
 public:
  ~ControllerRumble() override {
    // The pad is closed before the subsystem that owns it shuts down.
    if (pad_) SDL_GameControllerClose(pad_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  void Vibrate(int milliseconds) override {
    if (!initialised_) {
      // A failed start is not tried again on later buzzes.
      if (tried_) return;
      tried_ = true;
      initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
      if (!initialised_) return;
    }
    // An unplugged pad is let go here so that the loop below can pick up another.
    if (pad_ && !SDL_GameControllerGetAttached(pad_)) {
      SDL_GameControllerClose(pad_);
      pad_ = nullptr;
    }
    for (int i = 0; !pad_ && i < SDL_NumJoysticks(); ++i)
      if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
    if (!pad_) return;
    SDL_GameControllerRumble(pad_, 0x6000, 0xC000,
                             static_cast<Uint32>(std::min(milliseconds, kMaxMilliseconds)));
  }

 private:
  SDL_GameController* pad_ = nullptr;
  bool tried_ = false;
  bool initialised_ = false;
};
}  // namespace

std::unique_ptr<Vibrator> MakeControllerRumble() { return std::make_unique<ControllerRumble>(); }

}  // namespace engine
