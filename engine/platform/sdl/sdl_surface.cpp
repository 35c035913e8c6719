/*
 * Makes GL contexts on SDL windows and keeps their measured size. A surface owns its window from
 * the start of its constructor, even when that throws, and the offscreen path relies on this for
 * its hidden window. GL attributes are SDL state shared by the whole process, so they are set anew
 * before each attempt at a context.
 */
#include "engine/platform/sdl/sdl_surface.h"

#include <algorithm>
#include <stdexcept>

#include "engine/platform/sdl/sdl_surface_internal.h"
#include "engine/render/driver_allocations.h"

namespace engine {

// Starts from SDL's defaults, so nothing set for an earlier attempt carries over into the next.
void SetGlAttributes(bool gles) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
}

SdlGlSurface::SdlGlSurface(SDL_Window* window, bool ownsVideo)
    : window_(window), ownsVideo_(ownsVideo) {
  DriverAllocations driver;
  SetGlAttributes(false);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    // Phones and some drivers only offer GLES; the renderer speaks both.
    SetGlAttributes(true);
    context_ = SDL_GL_CreateContext(window_);
    gles_ = context_ != nullptr;
  }
  if (!context_) {
    // The reason is copied first because the calls below may replace SDL's error text. The window
    // is released by hand, since a constructor that throws never reaches its destructor.
    std::string why = SDL_GetError();
    SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("cannot create a GL context: " + why);
  }
  SDL_GL_MakeCurrent(window_, context_);
  Measure();
}

SdlGlSurface::~SdlGlSurface() {
  DriverAllocations driver;
  // The context goes before the window it was made for.
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlGlSurface::Measure() {
  if (DisplayServerWindowSize(window_, width_, height_)) {
    pixelsPerPoint_ = 1;  // X11 has no points apart from pixels
    return;
  }
  int ww = 1, wh = 1;
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  SDL_GetWindowSize(window_, &ww, &wh);
  // A window 1280 points wide with a 2560 pixel drawable gives 2. The lower bound of 1 avoids
  // dividing by zero.
  pixelsPerPoint_ = static_cast<float>(width_) / static_cast<float>(std::max(ww, 1));
}

std::unique_ptr<GraphicsSurface> CreateOffscreenSurface(int width, int height, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<GraphicsSurface> {
    if (error) *error = why;
    return nullptr;
  };
  DriverAllocations driver;
  if (width <= 0 || height <= 0)
    return fail("bad offscreen size " + std::to_string(width) + "x" + std::to_string(height));
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    // Offscreen whatever the environment asks for: this surface never needs a display.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  }
  int rc = SDL_WasInit(SDL_INIT_VIDEO) ? 0 : SDL_InitSubSystem(SDL_INIT_VIDEO);
  // The override matters only while video starts; left in place, it would also decide the driver
  // of a later start.
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (rc != 0) return fail(std::string("SDL video: ") + SDL_GetError());
  SetGlAttributes(false);
  SDL_Window* w =
      SDL_CreateWindow("offscreen", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) {
    return fail(std::string("cannot create an offscreen window: ") + SDL_GetError());
  }
  try {
    // SDL video stays up for the rest of the process: unloading the GL driver between
    // surfaces costs time and hides its allocations from the leak checker's symbols.
    return std::make_unique<SdlGlSurface>(w, false);
  } catch (const std::exception& e) {
    // The throwing constructor has already destroyed the window, so only the reason is passed on.
    return fail(e.what());
  }
}

}  // namespace engine
