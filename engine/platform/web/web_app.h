#pragma once
// The web shell's frame loop (web_app.cpp): the browser's animation frames drive the
// runtime on the page's canvas. engine::RunDesktop is the same loop without hooks, so code
// written for the desktop window runs in the page unchanged.

#include <functional>

#include "engine/platform/runtime.h"

namespace engine {
class RenderModule;
}

namespace engine::Web {

struct PageHooks {
  // The page's start-up, in the first animation frames, before any of the runtime's: each
  // calls it in place of a runtime frame until it returns true. What it draws
  // (RenderModule::RenderFrame) is on the page once its animation frame ends, so the first
  // can put a loading screen up before the heavy work that the next one does.
  std::function<bool(RenderModule&)> boot;
  std::function<void()> beforeFrame;  // after the page's events are queued, before the frame
  std::function<void()> afterFrame;   // after the frame, before the data folder is looked at
  int maxFrames = -1;                 // stop after this many frames (< 0: never)
};

// Installs the renderer on the page's WebGL2 canvas and hands the frames to the browser.
// Does not return while the page runs (the stack is given up: whatever the hooks use must
// live on the heap). Returns 1 when the page cannot draw (the page shows why).
int RunPage(Runtime& runtime, PageHooks hooks = {});

}  // namespace engine::Web
