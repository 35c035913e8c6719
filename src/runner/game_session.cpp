#include "src/runner/game_session.h"

#include <chrono>
#include <cstdio>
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
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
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

}  // namespace

GameSession::GameSession(const RunOptions& o, const std::function<void(engine::World&)>& fallbackScenes)
    : options_(o), observer_(trace_) {
  // The sounds load on a worker thread while the rest of start-up goes on.
  GameSounds::Prefetch();
  const bool shooting = !o.screenshot.empty();
  const bool windowed = !o.headless && !shooting;
  if (!o.traceFile.empty() && !trace_.Open(o.traceFile))
    throw SessionError("--trace: cannot write \"" + o.traceFile + "\"");
  if (!o.inputFile.empty()) {
    try {
      script_ = std::make_unique<ScriptPlayer>(LoadInputScript(o.inputFile));
    } catch (const ScriptError& e) {
      throw SessionError(e.what());
    }
  }
  if (o.autoplay)
    autoplayer_ = std::make_unique<Autoplayer>(AutoplayOptions{.seed = o.seed.value_or(1),
                                                               .adsSucceed = o.simulateAds == "succeed"});

  engine::RuntimeConfig cfg;
  cfg.headless = !windowed;  // screenshots and headless runs use the fixed frame time
  cfg.frameTime = o.frameTime;
  cfg.seeded = o.seed.has_value();
  cfg.seed = o.seed.value_or(0);
  // Headless, the screen is the reference 1920 x 1080 that input scripts are written for.
  cfg.screenWidth = o.width.value_or(windowed || shooting ? 1280 : 1920);
  cfg.screenHeight = o.height.value_or(windowed || shooting ? 720 : 1080);
  if (!o.dataDir.empty()) cfg.dataDir = o.dataDir;
  runtime_ = std::make_unique<engine::Runtime>(cfg);
  engine::Runtime& rt = *runtime_;
#if DR_HAS_ENGINE_PHYSICS
  rt.AddModule<engine::PhysicsWorld>();
#endif
#if DR_HAS_ENGINE_ANIM
  engine::InstallAnimation(rt);
#endif
#if DR_HAS_ENGINE_AUDIO
  engine::AudioSystem::Install(rt, {.output = windowed ? engine::AudioOutput::Device : engine::AudioOutput::Null});
#endif
#if DR_HAS_ENGINE_UI
  rt.AddModule<engine::ui::UiModule>();
#endif
  if (windowed) engine::VibrationService::SetVibrator(engine::MakeControllerRumble());

  Services::ServicesOptions services;
  services.headless = !windowed;
  if (auto mode = Services::ParseAdSimulationMode(o.simulateAds)) services.simulateAds = *mode;
  services.analyticsTrace = [this](std::string_view line) { observer_.Analytics(line); };
#if DR_HAS_ENGINE_UI
  services.presenter = std::make_shared<TracingPresenter>(observer_, std::make_shared<Services::StandInAdvertOverlay>());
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
  } else if (!windowed) {
    rt.AddModule<engine::RenderModule>();  // camera hooks run; nothing is drawn
  }
  start_ = start;
  // The window's first frame comes before any scene is built (RunWindowed).
  if (!windowed && world.sceneCountInBuildSettings() > 0) world.LoadSceneNow(start);
  observer_.BeginFrame(0);
  observer_.AfterFrame();  // the start scene, before a frame has run
}

GameSession::~GameSession() = default;

void GameSession::Frame() {
  observer_.BeginFrame(frame_);
  if (script_) script_->Queue(frame_);
  if (autoplayer_) autoplayer_->Queue(frame_);
  if (offscreen_ && frame_ + 1 == options_.frames) offscreen_->SetCaptureFrames(true);
  runtime_->Frame(runtime_->config().frameTime);
  observer_.AfterFrame();
  ++frame_;
}

bool GameSession::GoalReached() const {
  if (!options_.untilLevel) return false;
  const GameState s = ReadGameState();
  return s.level >= *options_.untilLevel;
}

int GameSession::RunHeadless() {
  int64_t limit = std::numeric_limits<int64_t>::max();
  if (options_.maxFrames) limit = *options_.maxFrames;
  else if (!options_.untilLevel) limit = kDefaultHeadlessFrames;
  if (offscreen_) limit = std::min<int64_t>(limit, options_.frames);
  bool reached = false;
  // The saved progress is read from its file, so the goal is looked at every few frames
  // and whenever a stage ends.
  int lastCompleted = observer_.stagesCompleted();
  while (frame_ < limit && !runtime_->quitRequested()) {
    Frame();
    if (options_.untilLevel && (frame_ % 10 == 0 || observer_.stagesCompleted() != lastCompleted)) {
      lastCompleted = observer_.stagesCompleted();
      if ((reached = GoalReached())) break;
    }
  }
  if (options_.untilLevel && !reached) reached = GoalReached();
  int code = kExitDone;
  if (options_.untilLevel && !reached) code = kExitGoalMissed;
  if (offscreen_) {
    engine::Image shot = offscreen_->CaptureLastFrame();
    if (!shot.WritePng(options_.screenshot)) {
      engine::Log::Error("--screenshot: cannot write \"", options_.screenshot, "\"");
      code = 1;
    }
  }
  observer_.BeginFrame(frame_);
  const double seconds = static_cast<double>(frame_) * runtime_->config().frameTime;
  observer_.Summary(frame_, seconds, code, runtime_->frameStats().Summarise());
  trace_.Close();
  std::printf("ran %lld frames (%.1f s simulated), exit %d\n", static_cast<long long>(frame_), seconds, code);
  return code;
}

int GameSession::RunWindowed() {
  engine::DesktopOptions desktop{.width = options_.width.value_or(1280),
                                 .height = options_.height.value_or(720),
                                 .vsync = options_.vsync,
                                 .fullscreen = options_.fullscreen,
                                 .maxFrames = options_.maxFrames ? static_cast<int>(*options_.maxFrames) : -1};
  std::optional<int64_t> firstContentNs, playNs;
  desktop.onWindowReady = [&](engine::RenderModule& renderer) {
    engine::World& world = runtime_->world();
    renderer.SetRenderScale(options_.renderScale);
    // The loading screen is the first thing on screen; the scenes are built behind it.
    if (!options_.showcase) {
      Game::UI::ShowBootLoadingScreen();
      renderer.RenderFrame();
      firstContentNs = MonotonicNanoseconds();
    }
    if (world.sceneCountInBuildSettings() > 0) world.LoadSceneNow(start_);
  };
  desktop.afterFrame = [&](int frame) {
    if (!trace_.enabled() || playNs || !PlayInteractive()) return;
    playNs = MonotonicNanoseconds();
    // When the program first drew something and could first be played, on the machine's
    // monotonic clock, so a launcher can time them from its own start.
    trace_.SetFrame(frame);
    trace_.Event("startup")
        .Int("first_content_ns", firstContentNs.value_or(-1))
        .Int("play_ns", *playNs);
  };
  const int code = engine::RunDesktop(*runtime_, desktop);
  observer_.Summary(runtime_->frameCount(), 0, code, runtime_->frameStats().Summarise());
  trace_.Close();
  return code;
}

}  // namespace Runner
