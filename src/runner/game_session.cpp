#include "src/runner/game_session.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/core/log.h"
#include "engine/platform/content.h"
#include "engine/platform/input.h"
#include "engine/platform/runtime.h"
#include "engine/platform/sdl/desktop_app.h"
#include "engine/platform/vibration.h"
#include "engine/render/render_module.h"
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
#include "src/content/level_scene.h"
#include "src/runner/autoplayer.h"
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

GameSession::GameSession(const RunOptions& o, const std::function<void(engine::World&)>& fallbackScenes)
    : options_(o), observer_(trace_) {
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
  // A run driven by a script or the autoplayer meets the same game in a window as headless:
  // no consent window that the script cannot know of, no browser opened under it.
  const bool driven = o.autoplay || !o.inputFile.empty();
  services.headless = !windowed || driven;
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
    // Only the pictured frame is drawn: the frames before it raise the camera hooks as
    // drawing does, and software GL would spend the run drawing what nobody sees.
    offscreen_->SetDrawFrames(false);
  } else if (!windowed) {
    rt.AddModule<engine::RenderModule>();  // camera hooks run; nothing is drawn
  }
  if (world.sceneCountInBuildSettings() > 0) world.LoadSceneNow(start);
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

bool GameSession::GoalReached() const {
  if (!options_.untilLevel) return false;
  const GameState s = ReadGameState();
  return s.level >= *options_.untilLevel;
}

int GameSession::Finish(int code) {
  if (options_.untilLevel && !goalReached_) goalReached_ = GoalReached();
  if (code == kExitDone && options_.untilLevel && !goalReached_) code = kExitGoalMissed;
  observer_.BeginFrame(frame_);
  const double seconds = secondsRun_ >= 0 ? secondsRun_ : static_cast<double>(frame_) * runtime_->config().frameTime;
  observer_.Summary(frame_, seconds, code);
  trace_.Close();
  std::printf("ran %lld frames (%.1f s %s), exit %d\n", static_cast<long long>(frame_), seconds,
              secondsRun_ >= 0 ? "in the window" : "simulated", code);
  return code;
}

int GameSession::RunHeadless() {
  int64_t limit = std::numeric_limits<int64_t>::max();
  if (options_.maxFrames) limit = *options_.maxFrames;
  else if (!options_.untilLevel && !offscreen_) limit = kDefaultHeadlessFrames;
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
      engine::Log::Error("--screenshot: the run ended at frame ", frame_, ", before frame ", options_.frames);
      code = kExitRunFailed;
    } else if (!shot.WritePng(options_.screenshot)) {
      engine::Log::Error("--screenshot: cannot write \"", options_.screenshot, "\"");
      code = kExitRunFailed;
    }
  }
  return Finish(code);
}

int GameSession::RunWindowed() {
  lastCompleted_ = observer_.stagesCompleted();
  const auto started = std::chrono::steady_clock::now();
  // The window's loop runs the same steps as the headless one, so scripts, the autoplayer
  // and the trace work alike; only the clock is real.
  const int code = engine::RunDesktop(
      *runtime_, {.width = options_.width.value_or(1280),
                  .height = options_.height.value_or(720),
                  .vsync = options_.vsync,
                  .fullscreen = options_.fullscreen,
                  .maxFrames = options_.maxFrames ? static_cast<int>(std::min<int64_t>(*options_.maxFrames, INT32_MAX)) : -1,
                  .beforeFrame = [this] { BeginStep(); },
                  .afterFrame = [this] { return EndStep(); }});
  secondsRun_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return Finish(code);
}

}  // namespace Runner
