// The web shell, the browser's side of the platform layer beside the SDL desktop one: a
// WebGL2 context on the page's canvas, which fills the window at the device's pixel ratio;
// the frame loop on the browser's animation frames; touches (the first finger only) and
// the mouse as the game's pointer; the page hidden or frozen as the focus loss the game
// already answers by pausing and saving, with the data folder flushed to IndexedDB after it
// and after every save. Sound goes through SDL's Web Audio backend (engine/audio).

#include "engine/platform/web/web_app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/sdl/desktop_app.h"
#include "engine/platform/sdl/sdl_surface.h"
#include "engine/platform/web/web_page.h"
#include "engine/render/dynamic_resolution.h"
#include "engine/render/render_module.h"

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";

// clang-format off
EM_JS(void, dr_frame_work, (double ms), {
  if (Module.drFrameWork) Module.drFrameWork(ms);
});
// The name of the GPU behind the page's WebGL, where the browser tells it (Chromium does;
// some browsers hide it), for the log and to know a software rasteriser (SwiftShader).
EM_JS(char*, dr_webgl_device, (), {
  const gl = GL.currentContext && GL.currentContext.GLctx;
  const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
  const name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL) || "") : "";
  const n = lengthBytesUTF8(name) + 1;
  const p = _malloc(n);
  stringToUTF8(name, p, n);
  return p;
});
// clang-format on

class WebGlSurface : public GraphicsSurface {
 public:
  WebGlSurface() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = false;
    attrs.depth = true;
    attrs.antialias = false;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    context_ = emscripten_webgl_create_context(kCanvas, &attrs);
    if (context_ <= 0) throw std::runtime_error("this browser offers no WebGL2");
    emscripten_webgl_make_context_current(context_);
  }
  ~WebGlSurface() override { emscripten_webgl_destroy_context(context_); }

  void MakeCurrent() override { emscripten_webgl_make_context_current(context_); }
  // The browser shows the canvas once the animation frame's callback returns.
  void Present() override {}
  int width() const override { return Size().first; }
  int height() const override { return Size().second; }
  void* GetProcAddress(const char*) override { return nullptr; }
  bool isGles() const override { return true; }
  std::string deviceName() const override {
    char* name = dr_webgl_device();
    std::string out(name ? name : "");
    std::free(name);
    return out;
  }

 private:
  std::pair<int, int> Size() const {
    int w = 0, h = 0;
    emscripten_webgl_get_drawing_buffer_size(context_, &w, &h);
    return {w, h};
  }
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
};

// Keeps the canvas's pixels matched to its size on the page times the pixel ratio, and
// turns page coordinates into the runtime's screen pixels (bottom-left origin).
struct CanvasSize {
  double cssWidth = 1, cssHeight = 1;
  double ratio = 1;
  int width = 1, height = 1;

  void Follow() {
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    cssWidth = std::max(cssWidth, 1.0);
    cssHeight = std::max(cssHeight, 1.0);
    ratio = std::max(emscripten_get_device_pixel_ratio(), 1.0);
    int w = static_cast<int>(std::lround(cssWidth * ratio));
    int h = static_cast<int>(std::lround(cssHeight * ratio));
    if (w != width || h != height) {
      width = w;
      height = h;
      emscripten_set_canvas_element_size(kCanvas, w, h);
    }
  }
  Vec2 ToScreen(double x, double y) const {
    return {static_cast<float>(x / cssWidth * width),
            static_cast<float>(height - y / cssHeight * height)};
  }
};

bool MapKey(const char* code, Key& out) {
  std::string c(code);
  if (c.size() == 4 && c.rfind("Key", 0) == 0 && c[3] >= 'A' && c[3] <= 'Z') {
    out = static_cast<Key>(static_cast<int>(Key::A) + (c[3] - 'A'));
    return true;
  }
  static const std::pair<const char*, Key> kKeys[] = {
      {"Escape", Key::Escape},     {"Space", Key::Space},         {"Enter", Key::Enter},
      {"NumpadEnter", Key::Enter}, {"Backspace", Key::Backspace}, {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right},  {"ArrowUp", Key::Up},          {"ArrowDown", Key::Down}};
  for (const auto& [name, key] : kKeys)
    if (c == name) {
      out = key;
      return true;
    }
  return false;
}

// `?render-scale=0.5` (0.5 to 1): the 3D view at that scale of the canvas, as the desktop's
// --render-scale; none when absent or not such a number (said on the console).
std::optional<float> RenderScaleAsked() {
  const std::string text = Web::QueryParam("render-scale");
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !(value >= 0.5f && value <= 1.0f)) {
    Log::Error("render-scale=" + text + " in the page's address is not a scale from 0.5 to 1; " +
               "the page chooses the scale");
    return std::nullopt;
  }
  return value;
}

class WebShell {
 public:
  WebShell(Runtime& runtime, RenderModule& renderer, Web::PageHooks hooks)
      : runtime_(runtime), renderer_(renderer), hooks_(std::move(hooks)) {
    canvas_.Follow();
    FollowViewScale();
    emscripten_set_touchstart_callback(kCanvas, this, true, &WebShell::OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, true, &WebShell::OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, true, &WebShell::OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, true, &WebShell::OnTouch);
    emscripten_set_mousedown_callback(kCanvas, this, true, &WebShell::OnMouse);
    // Moves and releases outside the canvas still belong to a drag that began on it.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true,
                                      &WebShell::OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebShell::OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebShell::OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebShell::OnKey);
    emscripten_set_visibilitychange_callback(this, true, &WebShell::OnVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, this, true, &WebShell::OnContextLost);
  }

  // The page's own lifecycle events (pagehide, freeze, pageshow) come through web/pre.js.
  void SetFocus(bool focus) {
    if (focus == focused_) return;
    focused_ = focus;
    if (!focus && pointerDown_) {
      // A finger still on the glass when the page went away never lifts for us.
      Input::QueuePointer(InputPointerAction::Up, lastPointer_);
      pointerDown_ = false;
      finger_ = -1;
    }
    runtime_.SetApplicationFocus(focus);
    // What the pause saved must be in IndexedDB before the page can be discarded.
    if (!focus) Web::FlushData();
  }

  void Frame() {
    const double now = emscripten_get_now();
    canvas_.Follow();
    FollowViewScale();
    if (!booted_) {
      booted_ = hooks_.boot(renderer_);
      Shown();
      return;  // the runtime's first frame starts with a frame's time, not start-up's
    }
    const auto dt = static_cast<float>(lastMs_ < 0 ? 1.0 / 60 : (now - lastMs_) / 1000.0);
    lastMs_ = now;
    if (hooks_.beforeFrame) hooks_.beforeFrame();
    runtime_.Frame(dt);
    if (hooks_.afterFrame) hooks_.afterFrame();
    Web::FlushDataIfChanged();
    // The time the frame took on the page's thread, for the benchmark page (bench/web).
    dr_frame_work(emscripten_get_now() - now);
    ++frames_;
    Shown();
    if (quitAsked_ || runtime_.quitRequested() ||
        (hooks_.maxFrames >= 0 && frames_ >= hooks_.maxFrames)) {
      emscripten_cancel_main_loop();
      runtime_.Quit();
      Web::FlushData();
    }
  }

  // The page's first picture is on the canvas: the page's own loading indicator goes.
  void Shown() {
    if (shown_) return;
    shown_ = true;
    EM_ASM(if (Module.drFirstFrame) Module.drFirstFrame(););
  }

  // As the desktop's close button: the frame in progress ends first.
  void AskQuit() { quitAsked_ = true; }

  static void FrameThunk(void* self) { static_cast<WebShell*>(self)->Frame(); }

 private:
  // The canvas holds a pixel for each of the screen's, which keeps the interface sharp; the
  // 3D view is drawn at a fixed scale of it chosen from the pixel ratio (a page cannot
  // measure its GPU work to steer one), or at the scale the address asks for. Followed
  // every frame: the ratio changes when the page is zoomed or moves to another screen.
  void FollowViewScale() {
    if (canvas_.ratio == viewScaleRatio_) return;
    viewScaleRatio_ = canvas_.ratio;
    const float scale =
        scaleAsked_.value_or(FixedViewScale(canvas_.ratio, renderer_.softwareRasteriser()));
    renderer_.SetRenderScale(scale);
    char line[96];
    std::snprintf(line, sizeof line, "the 3D view at %.2f of the %dx%d canvas", scale,
                  canvas_.width, canvas_.height);
    Log::Info(line);
  }

  void Pointer(InputPointerAction action, Vec2 at) {
    lastPointer_ = at;
    Input::QueuePointer(action, at);
  }

  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto& self = *static_cast<WebShell*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      const Vec2 at = self.canvas_.ToScreen(t.targetX, t.targetY);
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        // The game plays with one finger: a second one down at the same time is ignored.
        if (self.finger_ >= 0) continue;
        self.finger_ = static_cast<int>(t.identifier);
        self.pointerDown_ = true;
        self.Pointer(InputPointerAction::Down, at);
      } else if (static_cast<int>(t.identifier) == self.finger_) {
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
          self.Pointer(InputPointerAction::Move, at);
        } else {
          self.finger_ = -1;
          self.pointerDown_ = false;
          self.Pointer(InputPointerAction::Up, at);
        }
      }
    }
    // Taken: no scrolling, zooming or mouse events made up from the touch.
    return true;
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto& self = *static_cast<WebShell*>(user);
    if (self.finger_ >= 0) return false;  // a finger is the pointer now
    const Vec2 at = self.canvas_.ToScreen(e->targetX, e->targetY);
    switch (type) {
      case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (e->button != 0) return false;
        self.mouseDown_ = self.pointerDown_ = true;
        self.Pointer(InputPointerAction::Down, at);
        return true;
      case EMSCRIPTEN_EVENT_MOUSEUP:
        if (e->button != 0 || !self.mouseDown_) return false;
        self.mouseDown_ = self.pointerDown_ = false;
        self.Pointer(InputPointerAction::Up, at);
        return true;
      default:
        self.Pointer(InputPointerAction::Move, at);
        return false;
    }
  }

  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (e->repeat) return false;
    Key k;
    if (!MapKey(e->code, k)) return false;
    Input::QueueKey(k, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return true;
  }

  static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    static_cast<WebShell*>(user)->SetFocus(!e->hidden);
    return false;
  }

  static EM_BOOL OnContextLost(int, const void*, void*) {
    Log::Error("the browser took the WebGL context away; reload the page to play on");
    return true;
  }

  Runtime& runtime_;
  RenderModule& renderer_;
  Web::PageHooks hooks_;
  CanvasSize canvas_;
  std::optional<float> scaleAsked_ = RenderScaleAsked();
  double viewScaleRatio_ = 0;  // the pixel ratio the view's scale was chosen for
  bool booted_ = !hooks_.boot;
  bool shown_ = false;
  int frames_ = 0;  // the runtime's frames
  double lastMs_ = -1;
  bool focused_ = true;
  bool quitAsked_ = false;
  int finger_ = -1;  // the touch identifier playing, -1 when none is down
  bool mouseDown_ = false;
  bool pointerDown_ = false;
  Vec2 lastPointer_{0};
};

// The one shell of the page; it lives as long as the page does.
WebShell* g_shell = nullptr;

}  // namespace

namespace Web {

int RunPage(Runtime& runtime, PageHooks hooks) {
  RenderModule* renderer = nullptr;
  try {
    renderer =
        runtime.AdoptModule(std::make_unique<RenderModule>(std::make_unique<WebGlSurface>()));
  } catch (const std::exception& e) {
    Log::Error(std::string("cannot draw in the page: ") + e.what());
    EM_ASM(if (Module.drNoWebGL) Module.drNoWebGL(););
    return 1;
  }
  Log::Info("renderer: " + renderer->deviceName());
  g_shell = new WebShell(runtime, *renderer, std::move(hooks));
  // The browser calls the frame on each animation frame; this call does not return (the
  // stack is given up, which is why the shell and everything it drives live on the heap).
  emscripten_set_main_loop_arg(&WebShell::FrameThunk, g_shell, 0, true);
  return 0;
}

}  // namespace Web

bool DesktopAvailable(std::string*) { return true; }

int RunDesktop(Runtime& runtime, const DesktopOptions& o) {
  return Web::RunPage(runtime, {.maxFrames = o.maxFrames});
}

void RequestWindowClose() {
  if (g_shell) g_shell->AskQuit();
}

int RunOffscreenScreenshot(Runtime&, const std::filesystem::path&, int, int, int) {
  Log::Error("a browser page has no offscreen surface; take the screenshot from the page");
  return 1;
}

std::unique_ptr<GraphicsSurface> CreateOffscreenSurface(int, int, std::string* error) {
  if (error) *error = "a browser page has no offscreen surface";
  return nullptr;
}

}  // namespace engine

// The page's lifecycle events that emscripten's API has no callback for (web/pre.js).
extern "C" EMSCRIPTEN_KEEPALIVE void dr_web_set_focus(int focus) {
  if (engine::g_shell) engine::g_shell->SetFocus(focus != 0);
}
