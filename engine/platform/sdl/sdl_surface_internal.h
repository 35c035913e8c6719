#pragma once
// SDL window plus GL context as a GraphicsSurface (used by the desktop shell and the
// offscreen surface; include only from this folder's sources).

#include <string>

#include <SDL2/SDL.h>

#include "engine/render/render_module.h"

namespace engine {

class SdlGlSurface : public GraphicsSurface {
 public:
  // Takes ownership of the window; creates the context (GL 3.3 core, else GLES 3.0).
  // Throws std::runtime_error when no context can be made.
  explicit SdlGlSurface(SDL_Window* window, bool ownsVideo);
  ~SdlGlSurface() override;

  void MakeCurrent() override { SDL_GL_MakeCurrent(window_, context_); }
  void Present() override { SDL_GL_SwapWindow(window_); }
  // The drawable's real size, as last measured by Measure.
  int width() const override { return width_; }
  int height() const override { return height_; }
  // Measures the drawable again (after any change of the window's size or state). Where
  // the display server can be asked (X11), its answer is taken over SDL's: a full-screen
  // request that the window manager refused leaves SDL believing in the new size.
  void Measure();
  // Drawable pixels per window point (above 1 on high-density screens).
  float pixelsPerPoint() const { return pixelsPerPoint_; }
  void* GetProcAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }
  bool isGles() const override { return gles_; }
  SDL_Window* window() const { return window_; }

 private:
  SDL_Window* window_;
  SDL_GLContext context_ = nullptr;
  bool gles_ = false;
  bool ownsVideo_;
  int width_ = 0, height_ = 0;
  float pixelsPerPoint_ = 1;
};

// The window's size in pixels as the display server has it; false where it cannot be
// asked (any video driver but X11).
bool DisplayServerWindowSize(SDL_Window* window, int& width, int& height);

// Sets the GL attributes for the context to be made: desktop core 3.3 or ES 3.0.
void SetGlAttributes(bool gles);

}  // namespace engine
