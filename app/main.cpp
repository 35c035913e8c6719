// The game's entry point: the desktop window, an offscreen screenshot, or the headless loop.

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/runtime.h"
#include "engine/platform/sdl/desktop_app.h"
#include "engine/render/render_module.h"
#if DR_HAS_ENGINE_PHYSICS
#include "engine/physics/physics_world.h"
#endif
#if DR_HAS_ENGINE_ANIM
#include "engine/anim/animation_module.h"
#endif
#include "engine/platform/vibration.h"
#if DR_HAS_ENGINE_AUDIO
#include "engine/audio/audio_system.h"
#endif
#if DR_HAS_ENGINE_UI
#include "engine/ui/event_system.h"
#endif

#include "showcase_scene.h"
#if DR_HAS_GAME_CONTENT
#include "engine/platform/content.h"
#include "src/content/level_scene.h"
#include "src/services/services_module.h"
#include "src/ui/level_interface.h"
#endif

namespace {

const char* kUsage =
    "usage: duskrover [options]\n"
    "  (no options)          open the game window (mouse = touch, F11 full screen)\n"
    "  --headless            run without a window or drawing (fixed frame time)\n"
    "  --max-frames N        stop after N frames (headless default 600)\n"
    "  --screenshot FILE     render offscreen and write the last frame as PNG\n"
    "  --frames N            frames to render before the screenshot (default 1)\n"
    "  --width W --height H  window or screenshot size (default 1280x720)\n"
    "  --fullscreen          start in full screen\n"
    "  --no-vsync            do not wait for the display's refresh\n"
    "  --data-dir DIR        keep settings and saves in DIR\n"
    "  --content-dir DIR     read the game's content from DIR\n"
    "  --showcase            show the renderer's showcase scene instead of the game\n"
    "  --dev                 show the developer displays (error log, frame counter)\n"
    "  --simulate-ads MODE   rewarded videos on the desktop: succeed, close, fail or fail-display\n";

struct Args {
  bool headless = false;
  int maxFrames = -1;
  std::string screenshot;
  int frames = 1;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  std::string dataDir;
  std::string contentDir;
  bool showcase = false;
  bool dev = false;
};

bool ParseInt(const char* text, int& out, int min) {
  try {
    size_t used = 0;
    int v = std::stoi(text, &used);
    if (text[used] != '\0' || v < min) return false;
    out = v;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// False (with the reason printed) on a bad command line.
bool Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "duskrover: %s needs a value\n", opt.c_str());
        return false;
      }
      out = argv[++i];
      return true;
    };
    auto number = [&](int& out, int min) {
      const char* v = nullptr;
      if (!value(v)) return false;
      if (!ParseInt(v, out, min)) {
        std::fprintf(stderr, "duskrover: %s wants a whole number of at least %d, not \"%s\"\n", opt.c_str(), min, v);
        return false;
      }
      return true;
    };
    const char* v = nullptr;
    if (opt == "--headless") a.headless = true;
    else if (opt == "--fullscreen") a.fullscreen = true;
    else if (opt == "--no-vsync") a.vsync = false;
    else if (opt == "--max-frames") { if (!number(a.maxFrames, 0)) return false; }
    else if (opt == "--frames") { if (!number(a.frames, 1)) return false; }
    else if (opt == "--width") { if (!number(a.width, 16)) return false; }
    else if (opt == "--height") { if (!number(a.height, 16)) return false; }
    else if (opt == "--screenshot") { if (!value(v)) return false; a.screenshot = v; }
    else if (opt == "--data-dir") { if (!value(v)) return false; a.dataDir = v; }
    else if (opt == "--content-dir") { if (!value(v)) return false; a.contentDir = v; }
    else if (opt == "--showcase") a.showcase = true;
    else if (opt == "--dev") a.dev = true;
    else if (opt == "--simulate-ads") { if (!value(v)) return false; }  // read by the services
    else if (opt == "--help" || opt == "-h") { std::fputs(kUsage, stdout); std::exit(0); }
    else {
      std::fprintf(stderr, "duskrover: unknown option %s\n%s", opt.c_str(), kUsage);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) return 2;
  const bool shooting = !args.screenshot.empty();
  const bool windowed = !args.headless && !shooting;
  if (windowed) {
    std::string why;
    if (!engine::DesktopAvailable(&why)) {
      std::fprintf(stderr, "duskrover: %s\n", why.c_str());
      return 2;
    }
  }

  engine::RuntimeConfig cfg;
  cfg.headless = !windowed;  // screenshots and headless runs use the fixed frame time
  cfg.screenWidth = args.width;
  cfg.screenHeight = args.height;
  if (!args.dataDir.empty()) cfg.dataDir = args.dataDir;
  engine::Runtime runtime(cfg);
#if DR_HAS_ENGINE_PHYSICS
  runtime.AddModule<engine::PhysicsWorld>();
#endif
#if DR_HAS_ENGINE_ANIM
  engine::InstallAnimation(runtime);
#endif
#if DR_HAS_ENGINE_AUDIO
  engine::AudioSystem::Install(runtime, {.output = windowed ? engine::AudioOutput::Device : engine::AudioOutput::Null});
#endif
#if DR_HAS_ENGINE_UI
  runtime.AddModule<engine::ui::UiModule>();
#endif
  if (windowed) engine::VibrationService::SetVibrator(engine::MakeControllerRumble());

  engine::World& world = runtime.world();
#if DR_HAS_GAME_CONTENT
  Services::ServicesOptions services;
  services.headless = !windowed;
  if (std::string error; !Services::ParseServicesArgs(argc, argv, services, error)) {
    std::fprintf(stderr, "duskrover: %s\n", error.c_str());
    return 2;
  }
  Services::InstallServices(runtime, services);
  if (!args.contentDir.empty()) engine::Content::Override(args.contentDir);
  Game::UI::SetDeveloperDisplays(args.dev);
  if (!args.showcase) {
    // Bad content stops the game before any scene runs, naming the file and the field.
    try {
      content::LoadGameContent(world);
    } catch (const engine::ContentError& e) {
      std::fprintf(stderr, "duskrover: %s\n", e.what());
      return 2;
    }
  }
#endif
  if (world.sceneCountInBuildSettings() == 0) world.AddSceneToBuild("Showcase", BuildShowcaseScene);
  world.LoadSceneNow(0);

  if (shooting) return engine::RunOffscreenScreenshot(runtime, args.screenshot, args.frames, args.width, args.height);
  if (args.headless) {
    runtime.AddModule<engine::RenderModule>();  // camera hooks run; nothing is drawn
    int frames = args.maxFrames >= 0 ? args.maxFrames : 600;
    runtime.Step(frames);
    std::printf("ran %d frames\n", frames);
    return 0;
  }
  return engine::RunDesktop(runtime, {.width = args.width,
                                      .height = args.height,
                                      .vsync = args.vsync,
                                      .fullscreen = args.fullscreen,
                                      .maxFrames = args.maxFrames});
}
