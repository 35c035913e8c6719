// The game's entry point: the desktop window, or the headless runner.

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/runtime.h"
#if DR_HAS_ENGINE_PHYSICS
#include "engine/physics/physics_world.h"
#endif
#include "engine/platform/vibration.h"
#if DR_HAS_ENGINE_AUDIO
#include "engine/audio/audio_system.h"
#endif
#if DR_HAS_ENGINE_UI
#include "engine/ui/event_system.h"
#endif

int main(int argc, char** argv) {
  bool headless = false;
  int maxFrames = 600;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) headless = true;
    else if (std::strcmp(argv[i], "--max-frames") == 0 && i + 1 < argc) maxFrames = std::stoi(argv[++i]);
  }
  if (!headless) engine::Log::Info("the game window is not built yet; running the headless loop");
  engine::RuntimeConfig cfg;
  cfg.headless = true;
  engine::Runtime runtime(cfg);
#if DR_HAS_ENGINE_PHYSICS
  runtime.AddModule<engine::PhysicsWorld>();
#endif
#if DR_HAS_ENGINE_AUDIO
  engine::AudioSystem::Install(runtime, {.output = headless ? engine::AudioOutput::Null : engine::AudioOutput::Device});
#endif
#if DR_HAS_ENGINE_UI
  runtime.AddModule<engine::ui::UiModule>();
#endif
  if (!headless) engine::VibrationService::SetVibrator(engine::MakeControllerRumble());
  runtime.Step(maxFrames);
  std::printf("ran %d frames\n", maxFrames);
  return 0;
}
