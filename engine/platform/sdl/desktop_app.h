#pragma once
// The desktop shell: an SDL2 window (landscape, resizable, high-DPI aware, F11 toggles full
// screen) with a GL context, the frame loop driven by real time and vsync, the mouse as
// the primary touch pointer (real touches too), keys into Input, focus loss and regain as
// the application's focus and pause hooks, and closing the window as quit (quit hooks run,
// the settings store is saved). SDL and GL stay inside this folder's sources.

#include <filesystem>
#include <functional>
#include <string>

#include "engine/platform/runtime.h"

namespace engine {

class RenderModule;

struct DesktopOptions {
  std::string title = "Dusk Rover";
  int width = 1280;
  int height = 720;
  bool vsync = true;
  bool fullscreen = false;
  // Stop after this many frames (< 0: run until quit).
  int maxFrames = -1;
  // When set: render `screenshotFrames` frames, write the last as PNG and quit.
  std::filesystem::path screenshot;
  int screenshotFrames = 1;
  // Called once the window can be drawn in, before the first frame of the loop: start-up
  // draws its first frame here (RenderModule::RenderFrame) and then builds its scene.
  std::function<void(RenderModule&)> onWindowReady;
  // Around every frame: what the runner queues before it (scripted input) and looks at
  // after it (the trace, a goal). `afterFrame` returning false ends the loop.
  std::function<void()> beforeFrame;
  std::function<bool()> afterFrame;
};

// Whether a window can be opened here (a display, or SDL's offscreen driver).
bool DesktopAvailable(std::string* why = nullptr);

// Opens the window, installs the renderer into `runtime` and runs frames until the window
// is closed (or the limits above). Returns the process exit code.
int RunDesktop(Runtime& runtime, const DesktopOptions& options);

// Asks the running window to close, as the window's close button does (a quit control).
void RequestWindowClose();

// Renders `frames` frames of `runtime` offscreen at width x height with a fixed frame
// time and writes the last one as PNG (no display needed). Returns the exit code.
int RunOffscreenScreenshot(Runtime& runtime, const std::filesystem::path& png, int frames,
                           int width = 1280, int height = 720);

}  // namespace engine
