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
  int width() const override;
  int height() const override;
  void* GetProcAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }
  bool isGles() const override { return gles_; }
  SDL_Window* window() const { return window_; }

 private:
  SDL_Window* window_;
  SDL_GLContext context_ = nullptr;
  bool gles_ = false;
  bool ownsVideo_;
};

// Sets the GL attributes for the context to be made: desktop core 3.3 or ES 3.0.
void SetGlAttributes(bool gles);

}  // namespace engine
