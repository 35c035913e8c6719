/*
 * Runs the game in an SDL window, or renders a few frames offscreen into a PNG. RunDesktop opens
 * the window, wraps it in a GL surface, gives that to a render module the runtime adopts, and then
 * loops: the event pump queues input, the runtime steps one frame by measured time, and the loop
 * sleeps when vsync does not pace it. The pump borrows the surface, so the adopted renderer has to
 * outlive it. A close request is just another event, handled at the next poll.
 */
#include "engine/platform/sdl/desktop_app.h"

#include <cstdlib>
#include <optional>
#include <unordered_map>

#include <SDL2/SDL.h>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/sdl/sdl_surface_internal.h"
#include "engine/render/driver_allocations.h"
#include "engine/render/render_module.h"

namespace engine {
namespace {

// Returns false and leaves `out` untouched for a key without a mapping. Letters rely on Key::A and
// its followers being consecutive: SDLK_c is SDLK_a + 2, so it becomes Key::A + 2.
bool MapKey(SDL_Keycode k, Key& out) {
  if (k >= SDLK_a && k <= SDLK_z) {
    out = static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    return true;
  }
  switch (k) {
    case SDLK_ESCAPE:
      out = Key::Escape;
      return true;
    case SDLK_SPACE:
      out = Key::Space;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      out = Key::Enter;
      return true;
    case SDLK_BACKSPACE:
      out = Key::Backspace;
      return true;
    case SDLK_F11:
      out = Key::F11;
      return true;
    case SDLK_LEFT:
      out = Key::Left;
      return true;
    case SDLK_RIGHT:
      out = Key::Right;
      return true;
    case SDLK_UP:
      out = Key::Up;
      return true;
    case SDLK_DOWN:
      out = Key::Down;
      return true;
    default:
      return false;
  }
}

// Turns SDL events into the runtime's input, focus and quit.
class EventPump {
 public:
  EventPump(Runtime& runtime, SdlGlSurface& surface)
      : runtime_(runtime), surface_(surface), window_(surface.window()) {
    // The screen gets its size here, before any event has arrived.
    Relayout();
  }

  void Poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
  }
  // While minimised nothing is drawn: wait for events instead of spinning.
  void WaitWhileHidden() {
    // The 100 ms timeout lets the loop look at the quit request again even when no event comes.
    while (minimised_ && !runtime_.quitRequested()) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100)) Handle(e);
    }
  }

 private:
  // After any change of the window's size or state: the layout follows the drawable as it
  // really is, within this same frame.
  void Relayout() {
    surface_.Measure();
    const ScreenArea area = Screen::GameArea(surface_.width(), surface_.height());
    Screen::SetSize(area.width, area.height);
  }
  // Window points (top-left origin) to pixels of the game's area (bottom-left origin).
  Vec2 ToScreen(float x, float y) const {
    // Mouse events come in window points. At 2 pixels per point a click at (100, 50) is (200, 100)
    // in the drawable, and only then is the area's offset taken off.
    return ToArea(x * surface_.pixelsPerPoint(), y * surface_.pixelsPerPoint());
  }
  // Drawable pixels (top-left origin) to the game's area (bottom-left origin).
  Vec2 ToArea(float x, float y) const {
    const ScreenArea area = Screen::GameArea(surface_.width(), surface_.height());
    // The area's y counts from the bottom. In a drawable 1000 high with area.y = 100, a touch 900
    // below the top gives 1000 - 100 - 900 = 0, the area's lower edge. Points outside the area are
    // not clamped.
    return {x - static_cast<float>(area.x), static_cast<float>(surface_.height() - area.y) - y};
  }
  // Gives each SDL finger the lowest free index, which it keeps until it lifts: with 0 and 1 held
  // and 0 released, the next finger gets 0 while the other stays 1. Without `create` an unknown id
  // gives -1, so a motion or lift with no recorded press is ignored.
  int FingerIndex(SDL_FingerID id, bool create) {
    auto it = fingers_.find(id);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    auto used = [&](int v) {
      for (const auto& entry : fingers_)
        if (entry.second == v) return true;
      return false;
    };
    int n = 0;
    while (used(n)) ++n;
    fingers_[id] = n;
    return n;
  }
  // Passes on changes only. Minimising can bring both a focus-lost and a minimised event, and the
  // runtime hears of the loss once.
  void SetFocus(bool focus) {
    if (focus == focused_) return;
    focused_ = focus;
    runtime_.SetApplicationFocus(focus);
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        runtime_.Quit();
        break;
      case SDL_WINDOWEVENT:
        Relayout();
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            SetFocus(false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            SetFocus(false);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            // Focus is not given back here; that waits for a focus-gained event.
            minimised_ = false;
            break;
          case SDL_WINDOWEVENT_CLOSE:
            runtime_.Quit();
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Auto-repeat is dropped, so a held key stays one press and holding F11 does not flip the
        // window back and forth.
        if (e.type == SDL_KEYDOWN && e.key.repeat) break;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) {
          bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
          SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          Relayout();
        }
        Key k;
        if (MapKey(e.key.keysym.sym, k)) Input::QueueKey(k, e.type == SDL_KEYDOWN);
        break;
      }
      case SDL_TEXTINPUT:  // typed characters, for text fields (SDL starts text input on desktops)
        Input::QueueText(e.text.text);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // SDL gives this id to mouse events it makes from touches; taking them as well would queue
        // one tap twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
        Input::QueuePointer(
            mouseDown_ ? InputPointerAction::Down : InputPointerAction::Up,
            ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::QueuePointer(InputPointerAction::Move, ToScreen(static_cast<float>(e.motion.x),
                                                               static_cast<float>(e.motion.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are fractions of the window, so they scale straight by the drawable and
        // skip the point conversion: 0.5 across a width of 1920 is pixel 960.
        Vec2 p = ToArea(e.tfinger.x * static_cast<float>(surface_.width()),
                        e.tfinger.y * static_cast<float>(surface_.height()));
        int finger = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (finger < 0) break;
        auto action = e.type == SDL_FINGERDOWN ? InputPointerAction::Down
                      : e.type == SDL_FINGERUP ? InputPointerAction::Up
                                               : InputPointerAction::Move;
        Input::QueuePointer(action, p, finger);
        // Erased after the lift is queued, so the Up carries the finger's own index before that
        // index becomes free again.
        if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
        break;
      }
      default:
        break;
    }
  }

  Runtime& runtime_;
  SdlGlSurface& surface_;
  SDL_Window* window_;
  std::unordered_map<SDL_FingerID, int> fingers_;
  bool focused_ = true;
  bool minimised_ = false;
  bool mouseDown_ = false;
};

}  // namespace

// Judges by environment variables alone, without starting SDL, so true is no promise that a window
// will open. `why` may be null and is written only when the answer is false.
bool DesktopAvailable(std::string* why) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::string(driver) == "offscreen") return true;
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
  if (why)
    *why =
        "no display found. Run it on a desktop, or without one:\n"
        "  SDL_VIDEODRIVER=offscreen duskrover --screenshot shot.png --frames 120   (renders "
        "offscreen)\n"
        "  duskrover --headless                                                    (no window, no "
        "drawing)";
  return false;
}

// Returns 2 when no display is found, 1 when SDL, the window, the renderer or the screenshot
// fails, and 0 otherwise. Ownership passes from window to surface to module to runtime, so the raw
// pointers kept here are borrowed.
int RunDesktop(Runtime& runtime, const DesktopOptions& o) {
  std::string why;
  if (!DesktopAvailable(&why)) {
    Log::Error(why);
    return 2;
  }
  // Touches arrive as touches; the mouse stands in for the first finger on its own.
  // SDL and the GL driver keep state for the whole process.
  std::optional<DriverAllocations> driver(std::in_place);
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("cannot start SDL video: ") + SDL_GetError());
    return 1;
  }
  // SDL chooses the window's pixel format from these attributes, so they have to be set before the
  // window is created.
  SetGlAttributes(false);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(o.width, 320), std::max(o.height, 180), flags);
  if (!window) {
    Log::Error(std::string("cannot open the game window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  // The minimum never exceeds the size asked for: a 400x225 request gets a 400x225 minimum, where
  // a fixed 480x270 would make SDL enlarge the window at once.
  SDL_SetWindowMinimumSize(window, std::min(480, o.width), std::min(270, o.height));
  RenderModule* renderer = nullptr;
  SdlGlSurface* glSurface = nullptr;
  try {
    auto surface = std::make_unique<SdlGlSurface>(window, false);
    glSurface = surface.get();
    renderer = runtime.AdoptModule(std::make_unique<RenderModule>(std::move(surface)));
  } catch (const std::exception& e) {
    // When the context could not be made, the surface has already destroyed the window, so it must
    // not be destroyed again here.
    Log::Error(std::string("cannot draw in the game window: ") + e.what());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  // Adaptive vsync where offered, else plain vsync; without either the loop caps itself.
  bool vsync = o.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
  if (!o.vsync) SDL_GL_SetSwapInterval(0);
  renderer->SetPresentWaitsForDisplay(vsync);
  // The guard covers the set-up only and ends before the callbacks and the frame loop run.
  driver.reset();
  Log::Info("renderer: " + renderer->deviceName());

  EventPump pump(runtime, *glSurface);
  if (o.onWindowReady) o.onWindowReady(*renderer);
  const bool shooting = !o.screenshot.empty();
  // A screenshot run ignores maxFrames and asks for at least one frame. A negative limit never
  // ends the loop, while a limit of 0 ends it before the first frame.
  const int lastFrame = shooting ? std::max(o.screenshotFrames, 1) : o.maxFrames;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  // Read after onWindowReady, so the time spent building the scene does not count towards the
  // first frame.
  Uint64 prev = SDL_GetPerformanceCounter();
  int exitCode = 0;
  for (int frame = 0; !runtime.quitRequested(); ++frame) {
    if (lastFrame >= 0 && frame >= lastFrame) break;
    pump.Poll();
    pump.WaitWhileHidden();
    // Polling or waiting may just have brought the quit; without this test one more frame would
    // run after it.
    if (runtime.quitRequested()) break;
    Uint64 now = SDL_GetPerformanceCounter();
    auto dt = static_cast<float>(static_cast<double>(now - prev) / freq);
    prev = now;
    // With 120 frames this is index 119. Capturing has to be on before Frame draws.
    if (shooting && frame == lastFrame - 1) renderer->SetCaptureFrames(true);
    if (o.beforeFrame) o.beforeFrame();
    runtime.Frame(dt);
    if (o.afterFrame && !o.afterFrame()) break;
    if (!vsync) {
      double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
      // After 10 ms of work 6.67 ms of a 60 Hz frame are left, and the cast cuts that to 6, so
      // rounding never lengthens the requested sleep.
      if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
    }
  }
  // A failed write changes only the exit code, so the quit below still happens.
  if (shooting && !renderer->CaptureLastFrame().WritePng(o.screenshot)) exitCode = 1;
  // Closing the window, a key or a frame limit all end the same way: quit hooks, settings saved.
  runtime.Quit();
  return exitCode;
}

// Pushes the event into SDL's queue, and the pump then quits as for any SDL_QUIT. Does nothing
// when SDL events were never started, as in a run without a window.
void RequestWindowClose() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

// Neither polls events nor reads the clock: each frame advances by the configured frame time, so
// the time passed in depends on the frame count alone. Counts below 1 become 1. It does not call
// Quit on the runtime.
int RunOffscreenScreenshot(Runtime& runtime, const std::filesystem::path& png, int frames,
                           int width, int height) {
  std::string error;
  auto module = RenderModule::CreateOffscreen(width, height, &error);
  if (!module) {
    Log::Error("cannot render offscreen: " + error);
    return 1;
  }
  RenderModule* renderer = runtime.AdoptModule(std::move(module));
  frames = std::max(frames, 1);
  for (int i = 0; i < frames && !runtime.quitRequested(); ++i) {
    if (i == frames - 1) renderer->SetCaptureFrames(true);
    runtime.Frame(runtime.config().frameTime);
  }
  Image shot = renderer->CaptureLastFrame();
  if (!shot.WritePng(png)) return 1;
  Log::Info("wrote " + png.string() + " (" + std::to_string(shot.width) + "x" +
            std::to_string(shot.height) + ", " + renderer->deviceName() + ")");
  return 0;
}

}  // namespace engine
