/*
 * Runs a game through the desktop shell, once in a window that the game itself closes and once as
 * an offscreen screenshot, and checks the exit codes, the quit hook, the saved settings and the
 * image written. Each test gives its runtimes a temporary data directory of its own.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/platform/runtime.h"
#include "engine/platform/sdl/desktop_app.h"
#include "engine/platform/settings_store.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

// Closes the window from inside the game after a few frames; records the quit hook.
struct Closer : Component {
  int frames = 0;
  static inline bool quitSeen = false;
  void Update() override {
    // The close is asked for on the third update, so a saved count of 3 shows that no update ran
    // between the request and the quit hook.
    if (++frames == 3) RequestWindowClose();
  }
  void OnApplicationQuit() override {
    quitSeen = true;
    Prefs::SetInt("ClosedAfter", frames);
  }
};

// The window runs under SDL's offscreen driver: no display is needed or disturbed.
TEST(Desktop, ClosingTheWindowRunsQuitHooksAndSavesSettings) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto dir = MakeTempDir();
  {
    Runtime rt({.headless = false, .dataDir = dir, .screenWidth = 320, .screenHeight = 180});
    CreateObject("cam")->AddComponent<Camera>();
    CreateObject("closer")->AddComponent<Closer>();
    EXPECT_EQ(RunDesktop(rt, {.width = 320, .height = 180, .vsync = false, .maxFrames = 100}), 0);
    EXPECT_TRUE(rt.quitRequested());
    EXPECT_TRUE(Closer::quitSeen);
    auto* rm = rt.GetModule<RenderModule>();
    ASSERT_NE(rm, nullptr);
    EXPECT_TRUE(rm->hasDevice());
    EXPECT_EQ(rm->stats().cameras, 1);
  }
  {
    // The first runtime is destroyed by now, so this one has to read the value back from what was
    // stored in dir.
    Runtime again({.dataDir = dir});
    EXPECT_EQ(Prefs::GetInt("ClosedAfter"), 3);
  }
  std::filesystem::remove_all(dir);
}

TEST(Desktop, OffscreenScreenshotWritesTheLastFrame) {
  auto dir = MakeTempDir();
  {
    Runtime rt({.dataDir = dir});
    auto* cam = CreateObject("cam")->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0, 1, 0, 1};
    EXPECT_EQ(RunOffscreenScreenshot(rt, dir / "shot.png", 3, 64, 32), 0);
    EXPECT_EQ(rt.world().componentCount(), 1u);
  }
  Image img = Image::LoadPng(dir / "shot.png");
  EXPECT_EQ(img.width, 64);
  EXPECT_EQ(img.height, 32);
  EXPECT_NEAR(img.At(10, 10).g, 1, 0.01f);
  // A size of 0 x 0 must be reported as 1. The temporary unique_ptr lives to the end of the full
  // expression, so the runtime outlasts the call.
  EXPECT_EQ(RunOffscreenScreenshot(*std::make_unique<Runtime>(RuntimeConfig{.dataDir = dir}),
                                   dir / "bad.png", 1, 0, 0),
            1);
  std::filesystem::remove_all(dir);
}

}  // namespace
