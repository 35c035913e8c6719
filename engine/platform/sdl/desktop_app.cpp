#include "engine/platform/sdl/desktop_app.h"

#include "engine/core/log.h"
#include "engine/render/render_module.h"

namespace engine {

bool DesktopAvailable(std::string* why) {
  if (why) *why = "the desktop window is not built yet";
  return false;
}

int RunDesktop(Runtime& runtime, const DesktopOptions& options) {
  Log::Error("the desktop window is not built yet");
  (void)runtime;
  (void)options;
  return 1;
}

int RunOffscreenScreenshot(Runtime& runtime, const std::filesystem::path& png, int frames, int width, int height) {
  std::string error;
  auto module = RenderModule::CreateOffscreen(width, height, &error);
  if (!module) {
    Log::Error("cannot render offscreen: " + error);
    return 1;
  }
  (void)runtime;
  (void)png;
  (void)frames;
  return 1;
}

}  // namespace engine
