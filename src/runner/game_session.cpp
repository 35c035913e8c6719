#include "src/runner/game_session.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

#include "engine/core/log.h"
#include "engine/platform/content.h"
#include "engine/platform/input.h"
#include "engine/platform/runtime.h"
#include "engine/platform/sdl/desktop_app.h"
#include "engine/platform/vibration.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_object.h"
#if DR_HAS_ENGINE_PHYSICS
#include "engine/physics/physics_world.h"
#endif
#if DR_HAS_ENGINE_ANIM
#include "engine/anim/animation_module.h"
#endif
#if DR_HAS_ENGINE_AUDIO
#include "engine/audio/audio_system.h"
#endif
#if DR_HAS_ENGINE_UI
#include "engine/ui/event_system.h"

#include "src/services/service_widgets.h"
#endif
#include "src/audio/game_sounds.h"
#include "src/content/level_scene.h"
#include "src/runner/autoplayer.h"
#include "src/runner/controls.h"
#include "src/runner/input_script.h"
#include "src/services/services_module.h"
#include "src/ui/level_interface.h"

namespace Runner {

namespace {

// Headless runs without a goal or a frame limit stop after this many frames.
constexpr int64_t kDefaultHeadlessFrames = 600;

// Shows the stand-in advert as the desktop does and tells the trace.
class TracingPresenter : public Services::IStandInPresenter {
 public:
  TracingPresenter(GameObserver& observer, std::shared_ptr<Services::IStandInPresenter> inner)
      : observer_(observer), inner_(std::move(inner)) {}
  void Show(std::string_view kind, std::function<void()> onClose) override {
    kind_ = std::string(kind);
    observer_.Ad(kind_, "shown");
    if (inner_) inner_->Show(kind, std::move(onClose));
  }
  void Hide() override {
    observer_.Ad(kind_, "hidden");
    if (inner_) inner_->Hide();
  }

 private:
  GameObserver& observer_;
  std::shared_ptr<Services::IStandInPresenter> inner_;
  std::string kind_;
};

int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The Play control can be pressed: it is on screen and nothing covers its centre.
bool PlayInteractive() {
#if DR_HAS_ENGINE_UI
  const std::optional<engine::Vec2> at = ControlCentre("Play");
  if (!at) return false;
  const auto hits = engine::ui::EventSystem::RaycastAll(*at);
  const engine::SceneObject* top = hits.empty() ? nullptr : hits.front().gameObject.Get();
  if (!top) return false;
  for (const engine::Transform* t = &top->transform(); t; t = t->parent())
    if (t->gameObject().name() == "Play") return true;
#endif
  return false;
}

// Whether `file` can be written, found out before any frame runs: opened for appending (so
// nothing it holds is lost) and removed again if it was made only for the question.
bool CanWriteFile(const std::filesystem::path& file, std::string& why) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    why = "it is a folder";
    return false;
  }
  const bool existed = std::filesystem::exists(file, ec);
  FILE* f = std::fopen(file.c_str(), "ab");
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  std::fclose(f);
  if (!existed) std::filesystem::remove(file, ec);
  return true;
}

}  // namespace

GameSession::GameSession(const RunOptions& o,
                         const std::function<void(engine::World&)>& fallbackScenes)
    : options_(o), observer_(trace_) {
  // The sounds load on a worker thread while the rest of start-up goes on.
  GameSounds::Prefetch();
  const bool shooting = !o.screenshot.empty();
  const bool windowed = !o.headless && !shooting;
  if (!o.traceFile.empty() && !trace_.Open(o.traceFile))
    throw SessionError("--trace: cannot write \"" + o.traceFile + "\"");
  if (std::string why; shooting && !CanWriteFile(o.screenshot, why))
    throw SessionError("--screenshot: cannot write \"" + o.screenshot + "\": " + why);
  if (!o.inputFile.empty()) {
    try {
      script_ = std::make_unique<ScriptPlayer>(LoadInputScript(o.inputFile));
    } catch (const ScriptError& e) {
      throw SessionError(e.what());
    }
  }
  if (o.autoplay)
    autoplayer_ = std::make_unique<Autoplayer>(
        AutoplayOptions{.seed = o.seed.value_or(1), .adsSucceed = o.simulateAds == "succeed"});

  engine::RuntimeConfig cfg;
  cfg.headless = !windowed;  // screenshots and headless runs use the fixed frame time
  cfg.frameTime = o.frameTime;
  cfg.seeded = o.seed.has_value();
  cfg.seed = o.seed.value_or(0);
  // Headless, the screen is the reference 1920 x 1080 that input scripts are written for.
  cfg.screenWidth = o.width.value_or(windowed || shooting ? 1280 : 1920);
  cfg.screenHeight = o.height.value_or(windowed || shooting ? 720 : 1080);
  if (!o.dataDir.empty()) cfg.dataDir = o.dataDir;
  cfg.savesOnWorker = o.savesOnWorker;
  runtime_ = std::make_unique<engine::Runtime>(cfg);
  engine::Runtime& rt = *runtime_;
#if DR_HAS_ENGINE_PHYSICS
  rt.AddModule<engine::PhysicsWorld>();
#endif
#if DR_HAS_ENGINE_ANIM
  engine::InstallAnimation(rt);
#endif
#if DR_HAS_ENGINE_AUDIO
  engine::AudioSystem::Install(
      rt, {.output = windowed ? engine::AudioOutput::Device : engine::AudioOutput::Null});
#endif
#if DR_HAS_ENGINE_UI
  rt.AddModule<engine::ui::UiModule>();
#endif
  if (windowed) engine::VibrationService::SetVibrator(engine::MakeControllerRumble());

  Services::ServicesOptions services;
  // A run driven by a script or the autoplayer meets the same game in a window as headless:
  // no consent window that the script cannot know of, no browser opened under it.
  const bool driven = o.autoplay || !o.inputFile.empty();
  services.headless = !windowed || driven;
  if (auto mode = Services::ParseAdSimulationMode(o.simulateAds)) services.simulateAds = *mode;
  services.analyticsTrace = [this](std::string_view line) { observer_.Analytics(line); };
#if DR_HAS_ENGINE_UI
  services.presenter = std::make_shared<TracingPresenter>(
      observer_, std::make_shared<Services::StandInAdvertOverlay>());
#else
  services.presenter = std::make_shared<TracingPresenter>(observer_, nullptr);
#endif
  if (!o.contentDir.empty()) services.contentDir = o.contentDir;
  Services::InstallServices(rt, services);
  if (!o.contentDir.empty()) engine::Content::Override(o.contentDir);
  Game::UI::SetDeveloperDisplays(o.dev);

  engine::World& world = rt.world();
  if (!o.showcase) {
    // Bad content stops the game before any scene runs, naming the file and the field.
    try {
      content::LoadGameContent(world);
    } catch (const engine::ContentError& e) {
      throw SessionError(e.what());
    }
  }
  if (world.sceneCountInBuildSettings() == 0 && fallbackScenes) fallbackScenes(world);
  int start = 0;
  if (!o.scene.empty()) {
    start = world.BuildIndexOf(o.scene);
    if (start < 0) throw SessionError("--scene: no scene \"" + o.scene + "\" in the build list");
  }
  if (shooting) {
    std::string error;
    auto module = engine::RenderModule::CreateOffscreen(cfg.screenWidth, cfg.screenHeight, &error);
    if (!module) throw SessionError("--screenshot: cannot render offscreen: " + error);
    offscreen_ = rt.AdoptModule(std::move(module));
    offscreen_->SetRenderScale(o.renderScale.value_or(1.0f));
    // Only the pictured frame is drawn: the frames before it raise the camera hooks as
    // drawing does, and software GL would spend the run drawing what nobody sees.
    offscreen_->SetDrawFrames(false);
  } else if (!windowed) {
    rt.AddModule<engine::RenderModule>();  // camera hooks run; nothing is drawn
  }
  start_ = start;
  // The window's first frame comes before any scene is built (RunWindowed).
  if (windowed) return;
  if (world.sceneCountInBuildSettings() > 0) world.LoadSceneNow(start);
  ThrowIfSceneFailed();
  observer_.BeginFrame(0);
  observer_.AfterFrame();  // the start scene, before a frame has run
}

GameSession::~GameSession() = default;

void GameSession::BeginStep() {
  observer_.BeginFrame(frame_);
  if (script_) script_->Queue(frame_);
  if (autoplayer_) autoplayer_->Queue(frame_);
  if (offscreen_ && frame_ + 1 == options_.frames) {
    offscreen_->SetDrawFrames(true);
    offscreen_->SetCaptureFrames(true);
  }
}

bool GameSession::EndStep() {
  ThrowIfSceneFailed();
  observer_.AfterFrame();
  ++frame_;
  // The saved progress is read from its file, so the goal is looked at every few frames
  // and whenever a stage ends.
  if (options_.untilLevel && (frame_ % 10 == 0 || observer_.stagesCompleted() != lastCompleted_)) {
    lastCompleted_ = observer_.stagesCompleted();
    if ((goalReached_ = GoalReached())) return false;
  }
  return true;
}

void GameSession::Frame() {
  BeginStep();
  runtime_->Frame(runtime_->config().frameTime);
  EndStep();
}

void GameSession::ThrowIfSceneFailed() {
  // Content read while a scene is built (difficulty, player, skins, dialogue, the level
  // progress bar) stops the run as content read at start-up does, not with an empty scene.
  std::string failure = runtime_->world().TakeLoadFailure();
  if (!failure.empty()) throw SessionError(failure);
}

bool GameSession::GoalReached() const {
  if (!options_.untilLevel) return false;
  const GameState s = ReadGameState();
  return s.level >= *options_.untilLevel;
}

int GameSession::Finish(int code) {
  if (options_.untilLevel && !goalReached_) goalReached_ = GoalReached();
  if (code == kExitDone && options_.untilLevel && !goalReached_) code = kExitGoalMissed;
  observer_.BeginFrame(frame_);
  const double seconds =
      secondsRun_ >= 0 ? secondsRun_ : static_cast<double>(frame_) * runtime_->config().frameTime;
  observer_.Summary(frame_, seconds, code, runtime_->frameStats().Summarise());
  if (!trace_.Close()) {
    engine::Log::Error("--trace: cannot write \"", options_.traceFile,
                       "\" (disk full?); the trace is incomplete");
    code = 1;
  }
  std::printf("ran %lld frames (%.1f s %s), exit %d\n", static_cast<long long>(frame_), seconds,
              secondsRun_ >= 0 ? "in the window" : "simulated", code);
  return code;
}

int GameSession::RunHeadless() {
  int64_t limit = std::numeric_limits<int64_t>::max();
  if (options_.maxFrames)
    limit = *options_.maxFrames;
  else if (!options_.untilLevel && !offscreen_)
    limit = kDefaultHeadlessFrames;
  if (offscreen_) limit = std::min<int64_t>(limit, options_.frames);
  lastCompleted_ = observer_.stagesCompleted();
  while (frame_ < limit && !runtime_->quitRequested()) {
    BeginStep();
    runtime_->Frame(runtime_->config().frameTime);
    if (!EndStep()) break;
  }
  int code = kExitDone;
  if (offscreen_) {
    // The path was checked before the first frame; a failure now is the disk's.
    engine::Image shot = offscreen_->CaptureLastFrame();
    if (frame_ < options_.frames) {
      engine::Log::Error("--screenshot: the run ended at frame ", frame_, ", before frame ",
                         options_.frames);
      code = kExitRunFailed;
    } else if (!shot.WritePng(options_.screenshot)) {
      engine::Log::Error("--screenshot: cannot write \"", options_.screenshot, "\"");
      code = kExitRunFailed;
    }
  }
  return Finish(code);
}

void GameSession::LoadStartScene() {
  engine::World& world = runtime_->world();
  if (world.sceneCountInBuildSettings() > 0) world.LoadSceneNow(start_);
  // As headless runs do in the constructor: the start scene, before a frame has run.
  observer_.BeginFrame(0);
  observer_.AfterFrame();
  lastCompleted_ = observer_.stagesCompleted();
}

bool GameSession::DrawLoadingScreen(engine::RenderModule& renderer) {
  if (options_.showcase) return false;
  Game::UI::ShowBootLoadingScreen();
  renderer.RenderFrame();
  return true;
}

int GameSession::RunWindowed() {
  lastCompleted_ = observer_.stagesCompleted();
  const auto started = std::chrono::steady_clock::now();
  // The window's loop runs the same steps as the headless one, so scripts, the autoplayer
  // and the trace work alike; only the clock is real.
  engine::DesktopOptions desktop{
      .width = options_.width.value_or(1280),
      .height = options_.height.value_or(720),
      .vsync = options_.vsync,
      .fullscreen = options_.fullscreen,
      .maxFrames = options_.maxFrames
                       ? static_cast<int>(std::min<int64_t>(*options_.maxFrames, INT32_MAX))
                       : -1};
  std::optional<int64_t> firstContentNs, playNs;
  desktop.onWindowReady = [&](engine::RenderModule& renderer) {
    renderer.SetRenderScale(options_.renderScale);
    // The loading screen is the first thing on screen; the scenes are built behind it.
    if (DrawLoadingScreen(renderer)) firstContentNs = MonotonicNanoseconds();
    LoadStartScene();
  };
  desktop.beforeFrame = [this] { BeginStep(); };
  desktop.afterFrame = [&] {
    if (trace_.enabled() && !playNs && PlayInteractive()) {
      playNs = MonotonicNanoseconds();
      // When the program first drew something and could first be played, on the machine's
      // monotonic clock, so a launcher can time them from its own start.
      trace_.SetFrame(frame_);
      trace_.Event("startup")
          .Int("first_content_ns", firstContentNs.value_or(-1))
          .Int("play_ns", *playNs);
    }
    return EndStep();
  };
  const int code = engine::RunDesktop(*runtime_, desktop);
  secondsRun_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return Finish(code);
}

}  // namespace Runner
