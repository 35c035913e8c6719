#pragma once
// GL surfaces made with SDL: a window's context, or an offscreen one. No SDL types here.

#include <memory>
#include <string>

#include "engine/render/render_module.h"

namespace engine {

// A hidden window of SDL's "offscreen" video driver with a GL context (no display needed);
// null with the reason in `error` when none can be made.
std::unique_ptr<GraphicsSurface> CreateOffscreenSurface(int width, int height, std::string* error);

}  // namespace engine
