// Asks the X server for a window's size. Kept apart (and out of unity batches) because
// Xlib's headers define macros such as None and Bool that other sources must not see.

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

// Declared in sdl_surface_internal.h, which (with the engine headers behind it) cannot be
// read after Xlib's.
namespace engine {

bool DisplayServerWindowSize(SDL_Window* window, int& width, int& height);

bool DisplayServerWindowSize(SDL_Window* window, int& width, int& height) {
#if defined(SDL_VIDEO_DRIVER_X11) && DR_HAS_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  ::Window root;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border,
                    &depth))
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
#else
  (void)window, (void)width, (void)height;
  return false;
#endif
}

}  // namespace engine
