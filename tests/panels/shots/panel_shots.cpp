// Renders the interface offscreen at a given size and writes one PNG per screen: the start
// screen, the consent window over it, the settings panel, the heads-up display during play
// and the failure panel. With
// --dev it takes the heads-up display of a developer run instead (hud_dev_WxH.png); with
// --en the same screens as the plain run in English (name_en_WxH.png); with --lesson a
// first run's stage 1.2: the drag-to-aim hint as the stage starts (hint_WxH.png) and back
// after the first leap and five seconds without another (lesson_WxH.png).
// usage: dr_panel_shots OUT_DIR WIDTH HEIGHT [--dev|--en|--lesson]   (SDL_VIDEODRIVER=offscreen)

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/anim/animation_module.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/platform/runtime.h"
#include "engine/platform/settings_store.h"
#include "engine/render/render_module.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/event_system.h"

#include "src/content/level_scene.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/player/drag_to_aim.h"
#include "src/player/player.h"
#include "src/services/gdpr.h"
#include "src/services/services_module.h"
#include "src/ui/language.h"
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
  const std::string mode = argc == 5 ? argv[4] : "";
  const bool dev = mode == "--dev", english = mode == "--en", lesson = mode == "--lesson";
  if (argc < 4 || argc > 5 || (argc == 5 && !dev && !english && !lesson)) {
    std::fprintf(stderr, "usage: dr_panel_shots OUT_DIR WIDTH HEIGHT [--dev|--en|--lesson]\n");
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
    Shooter s{
        runtime, runtime.AdoptModule(std::move(module)), argv[1],
        std::string(english ? "en_" : "") + std::to_string(width) + "x" + std::to_string(height)};
    std::filesystem::create_directories(s.dir);
    if (english) engine::Prefs::SetString(Game::UI::kLanguageKey, "en");
    if (lesson) StaticGameObserver::SaveProgress(1, 1);
    content::LoadGameContent(runtime.world());
    runtime.world().LoadSceneNow(0);
    s.Seconds(2.0);  // the loading screen of the run's first scene
    if (lesson) {
      bool ok = s.Press("Play");
      for (int i = 0;
           ok && i < 60 * 20 && !(DragToAim::Singleton && DragToAim::Singleton->IsShownByGame());
           ++i)
        s.Seconds(1.0 / 60.0);
      s.Seconds(0.9);  // the finger half way along its drag
      ok = ok && s.Shot("hint");
      // A first leap (a short drag to the right: a hop up and to the left) takes the hint
      // away; five seconds without another bring it back.
      using engine::Input;
      const engine::Vec2 at(width * 0.5f, height * 0.5f);
      Input::QueuePointer(Input::PointerAction::Down, at);
      s.Seconds(0.1);
      Input::QueuePointer(Input::PointerAction::Move, at + engine::Vec2(160, 20));
      s.Seconds(0.1);
      Input::QueuePointer(Input::PointerAction::Up, at + engine::Vec2(160, 20));
      s.Seconds(5.0 + 1.0);
      ok = ok && s.Shot("lesson");
      rc = ok ? 0 : 1;
    } else if (dev) {
      bool ok = s.Press("Play");
      s.Seconds(4.0);
      rc = ok && s.Shot("hud_dev") ? 0 : 1;
    } else {
      bool ok = s.Shot("start");
      // The consent window, as a desktop or phone run shows it over the start screen.
      if (GDPR* gdpr = engine::FindObjectOfType<GDPR>()) {
        gdpr->SetActiveWindow(true);
        ok = ok && s.Shot("consent");
        gdpr->SetActiveWindow(false);
      }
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
