// Events as SDL delivers them to the window, fed through the desktop shell.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/input.h"
#include "engine/platform/runtime.h"
#include "engine/platform/sdl/desktop_app.h"
#include "engine/render/render_module.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

void Push(SDL_Event e) { SDL_PushEvent(&e); }

SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x, e.motion.y = y, e.motion.which = which;
  } else {
    e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT, e.button.which = which;
  }
  return e;
}

SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// Pushes one scripted event per frame and records what the game saw.
struct Script : Component {
  std::vector<std::string> log;
  int frame = 0;
  void Update() override {
    if (Input::GetMouseButtonDown()) log.push_back("down " + At());
    if (Input::GetMouseButtonUp()) log.push_back("up " + At());
    if (Input::GetKeyDown(Key::D)) log.push_back("key D");
    switch (frame++) {
      case 0:
        Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
        break;
      // A touch's mirrored mouse event must not count twice.
      case 1:
        Push(Mouse(SDL_MOUSEBUTTONUP, 50, 60, SDL_TOUCH_MOUSEID));
        break;
      case 2:
        Push(Mouse(SDL_MOUSEBUTTONUP, 30, 40));
        break;
      case 3: {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = SDLK_d;
        Push(k);
        break;
      }
      case 4:
        Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
        break;
      case 5:
        Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
        break;
      case 6:
        Push(Window(SDL_WINDOWEVENT_CLOSE));
        break;
      default:
        break;
    }
  }
  std::string At() const {
    Vec2 p = Input::mousePosition();
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
  }
  void OnApplicationFocus(bool f) override { log.push_back(f ? "focus" : "unfocus"); }
  void OnApplicationPause(bool p) override { log.push_back(p ? "pause" : "resume"); }
  void OnApplicationQuit() override { log.push_back("quit"); }
};

TEST(DesktopEvents, MouseIsTheTouchPointerFromTheBottomLeftAndFocusIsPause) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto dir = MakeTempDir();
  {
    Runtime rt({.headless = false, .dataDir = dir});
    auto* s = CreateObject("script")->AddComponent<Script>();
    EXPECT_EQ(RunDesktop(rt, {.width = 320, .height = 180, .vsync = false, .maxFrames = 50}), 0);
    EXPECT_EQ(s->log, (std::vector<std::string>{"down 10,160", "up 30,140", "key D", "unfocus",
                                                "pause", "focus", "resume", "quit"}));
  }
  std::filesystem::remove_all(dir);
}

// Records the size the game lays out in, frame by frame, and presses keys on given frames.
struct SizeWatch : Component {
  std::vector<std::pair<int, int>> sizes;
  std::vector<std::string> log;
  std::vector<int> f11Frames;
  int closeFrame = 1000;
  int frame = 0;
  void Update() override {
    sizes.emplace_back(Screen::width(), Screen::height());
    if (Input::GetMouseButtonDown()) {
      Vec2 p = Input::mousePosition();
      log.push_back("down " + std::to_string(static_cast<int>(p.x)) + "," +
                    std::to_string(static_cast<int>(p.y)));
    }
    for (int f : f11Frames)
      if (frame == f) {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = SDLK_F11;
        Push(k);
      }
    if (frame == 2) Push(Mouse(SDL_MOUSEBUTTONDOWN, 180, 320));
    if (frame++ == closeFrame) Push(Window(SDL_WINDOWEVENT_CLOSE));
  }
};

// An X server with no window manager for one test: it ignores full-screen requests as a
// window manager that refuses them does, while SDL believes the window grew.
class Xvfb {
 public:
  Xvfb() {
    for (int n = 40 + ::getpid() % 200, tries = 0; tries < 20 && pid_ <= 0; ++n, ++tries) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(socket)) continue;
      display_ = ":" + std::to_string(n);
      pid_ = ::fork();
      if (pid_ == 0) {
        ::execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
                 "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
      }
      for (int wait = 0; wait < 100 && !std::filesystem::exists(socket); ++wait) ::usleep(50000);
      if (!std::filesystem::exists(socket)) Stop();
    }
  }
  ~Xvfb() { Stop(); }
  bool running() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

 private:
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace

// Full screen asked at the start or with F11, and F11 again: the window manager refuses
// every change, so the game keeps laying out and drawing at the window's real 1280 x 720.
TEST(DesktopEvents, FullScreenRefusedByTheWindowManagerKeepsTheRealWindowSize) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "no Xvfb here";
  if (SDL_WasInit(SDL_INIT_VIDEO))
    GTEST_SKIP() << "SDL video already runs on another driver in this process";
  ::setenv("DISPLAY", x.display().c_str(), 1);
  ::unsetenv("SDL_VIDEODRIVER");
  auto dir = MakeTempDir();
  for (bool startFull : {false, true}) {
    Runtime rt({.headless = false, .dataDir = dir});
    auto* s = CreateObject("watch")->AddComponent<SizeWatch>();
    s->f11Frames = {4, 10};
    s->closeFrame = 16;
    EXPECT_EQ(RunDesktop(rt, {.width = 1280,
                              .height = 720,
                              .vsync = false,
                              .fullscreen = startFull,
                              .maxFrames = 60}),
              0);
    ASSERT_GT(s->sizes.size(), 12u);
    for (size_t i = 1; i < s->sizes.size(); ++i)
      EXPECT_EQ(s->sizes[i], std::make_pair(1280, 720))
          << "frame " << i << (startFull ? ", started full screen" : "");
    EXPECT_EQ(rt.GetModule<RenderModule>()->surface()->width(), 1280);
  }
  std::filesystem::remove_all(dir);
}

// A portrait window shows the landscape game across its width, centred; a press lands in
// the game's own coordinates.
TEST(DesktopEvents, PortraitWindowLetterboxesTheLandscapeGame) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto dir = MakeTempDir();
  {
    Runtime rt({.headless = false, .dataDir = dir});
    auto* s = CreateObject("watch")->AddComponent<SizeWatch>();
    s->closeFrame = 6;
    EXPECT_EQ(RunDesktop(rt, {.width = 360, .height = 640, .vsync = false, .maxFrames = 30}), 0);
    ASSERT_FALSE(s->sizes.empty());
    EXPECT_EQ(s->sizes.back(), std::make_pair(360, 202));
    EXPECT_EQ(s->log, (std::vector<std::string>{"down 180,101"}));
  }
  std::filesystem::remove_all(dir);
}
