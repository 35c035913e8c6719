// Renders the interface offscreen at a given size and writes one PNG per screen: the start
// screen, its settings panel, the heads-up display during play and the failure panel. With
// --dev it takes the heads-up display of a developer run instead (hud_dev_WxH.png).
// usage: dr_panel_shots OUT_DIR WIDTH HEIGHT [--dev]   (SDL_VIDEODRIVER=offscreen)

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/anim/animation_module.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/runtime.h"
#include "engine/render/render_module.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/event_system.h"
#include "src/content/level_scene.h"
#include "src/game/game_handler.h"
#include "src/player/player.h"
#include "src/services/services_module.h"
#include "src/ui/level_interface.h"

namespace {

struct Shooter {
  engine::Runtime& runtime;
  engine::RenderModule* renderer;
  std::filesystem::path dir;
  std::string suffix;

  void Seconds(double s) {
    for (int i = 0, n = static_cast<int>(s * 60); i < n; ++i) runtime.Frame(1.0f / 60.0f);
  }
  bool Shot(const std::string& name) {
    renderer->SetCaptureFrames(true);
    runtime.Frame(1.0f / 60.0f);
    renderer->SetCaptureFrames(false);
    std::filesystem::path file = dir / (name + "_" + suffix + ".png");
    if (!renderer->CaptureLastFrame().WritePng(file)) {
      std::fprintf(stderr, "dr_panel_shots: cannot write %s\n", file.string().c_str());
      return false;
    }
    std::printf("wrote %s\n", file.string().c_str());
    return true;
  }
  bool Press(const char* name) {
    if (Game::UI::PressButtonNamed(name)) return true;
    std::fprintf(stderr, "dr_panel_shots: no active control named %s\n", name);
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool dev = argc == 5 && std::string(argv[4]) == "--dev";
  if (argc != 4 && !dev) {
    std::fprintf(stderr, "usage: dr_panel_shots OUT_DIR WIDTH HEIGHT [--dev]\n");
    return 2;
  }
  Game::UI::SetDeveloperDisplays(dev);
  const int width = std::stoi(argv[2]), height = std::stoi(argv[3]);
  std::filesystem::path data = engine::MakeTempDir("dr-shots");
  engine::RuntimeConfig cfg;
  cfg.screenWidth = width;
  cfg.screenHeight = height;
  cfg.dataDir = data;
  int rc = 1;
  {
    engine::Runtime runtime(cfg);
    runtime.AddModule<engine::PhysicsWorld>();
    engine::InstallAnimation(runtime);
    engine::AudioSystem::Install(runtime, {.output = engine::AudioOutput::Null});
    runtime.AddModule<engine::ui::UiModule>();
    Services::InstallServices(runtime, {});
    std::string error;
    auto module = engine::RenderModule::CreateOffscreen(width, height, &error);
    if (!module) {
      std::fprintf(stderr, "dr_panel_shots: cannot render offscreen: %s\n", error.c_str());
      return 1;
    }
    Shooter s{runtime, runtime.AdoptModule(std::move(module)), argv[1],
              std::to_string(width) + "x" + std::to_string(height)};
    std::filesystem::create_directories(s.dir);
    content::LoadGameContent(runtime.world());
    runtime.world().LoadSceneNow(0);
    s.Seconds(2.0);  // the loading screen of the run's first scene
    if (dev) {
      bool ok = s.Press("Play");
      s.Seconds(4.0);
      rc = ok && s.Shot("hud_dev") ? 0 : 1;
    } else {
      bool ok = s.Shot("start");
      ok = ok && s.Press("settingsButton");
      s.Seconds(0.2);
      ok = ok && s.Shot("settings");
      ok = ok && s.Press("settingsButton") && s.Press("Play");
      s.Seconds(4.0);
      ok = ok && s.Shot("hud");
      GameHandler* game = GameHandler::Singleton().Get();
      ::Player* player = game ? game->Player.Get() : nullptr;
      if (ok && player) {
        player->StopInvulnerability();
        player->SetHealth(1);
        player->TakeDamage(1);
        s.Seconds(4.5);  // the failure panel after 2 s, its close control 2 s later
        ok = s.Shot("failure");
      }
      rc = ok && player ? 0 : 1;
    }
  }
  std::filesystem::remove_all(data);
  return rc;
}
