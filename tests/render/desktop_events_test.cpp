// Events as SDL delivers them to the window, fed through the desktop shell.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/platform/input.h"
#include "engine/platform/runtime.h"
#include "engine/platform/sdl/desktop_app.h"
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
      case 0: Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20)); break;
      // A touch's mirrored mouse event must not count twice.
      case 1: Push(Mouse(SDL_MOUSEBUTTONUP, 50, 60, SDL_TOUCH_MOUSEID)); break;
      case 2: Push(Mouse(SDL_MOUSEBUTTONUP, 30, 40)); break;
      case 3: {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = SDLK_d;
        Push(k);
        break;
      }
      case 4: Push(Window(SDL_WINDOWEVENT_FOCUS_LOST)); break;
      case 5: Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED)); break;
      case 6: Push(Window(SDL_WINDOWEVENT_CLOSE)); break;
      default: break;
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
    EXPECT_EQ(s->log, (std::vector<std::string>{"down 10,160", "up 30,140", "key D", "unfocus", "pause", "focus",
                                                "resume", "quit"}));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
