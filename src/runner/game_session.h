#pragma once
// One run of the game from a command line: the runtime with every engine service, the
// services, the content and the start scene, then either the headless loop (fixed frame
// time, a seed, scripted or automatic input, a trace, a goal) or the desktop window.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "src/runner/observer.h"
#include "src/runner/run_options.h"
#include "src/runner/trace.h"

namespace engine {
class RenderModule;
class Runtime;
class World;
}  // namespace engine

namespace Runner {

class Autoplayer;
class ScriptPlayer;

// Bad arguments or content, with a message naming what (exit code 2).
class SessionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GameSession {
 public:
  // Builds everything and loads the first scene; throws SessionError. `fallbackScenes`
  // fills a build list the content left empty (the showcase).
  explicit GameSession(const RunOptions& options,
                       const std::function<void(engine::World&)>& fallbackScenes = {});
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  engine::Runtime& runtime() { return *runtime_; }
  GameObserver& observer() { return observer_; }
  Trace& trace() { return trace_; }
  const RunOptions& options() const { return options_; }

  // One headless frame: this frame's input, the frame, then the observer.
  void Frame();
  int64_t frame() const { return frame_; }
  // The saved progress reached --until-level.
  bool GoalReached() const;
  // The headless loop until a stop condition; writes the summary; returns the exit code.
  int RunHeadless();
  // The desktop window, with the same scripted or automatic input, trace and goal.
  int RunWindowed();
  // A windowed session builds its first scene only once something can be drawn: the
  // desktop window does it when the window is ready, the web page in the animation frame
  // after its first picture.
  void LoadStartScene();
  // Puts up the loading screen and draws it, before any scene is built, as the window's and
  // the page's first picture; false when there is none to draw (the showcase).
  bool DrawLoadingScreen(engine::RenderModule& renderer);

 private:
  // The runner's work around one frame: input queued before it; the observer and the goal
  // after it (false: the goal is reached, stop).
  void BeginStep();
  bool EndStep();
  // Writes the summary and closes the trace; returns the exit code.
  int Finish(int code);
  // Content that broke while a scene was built ends the run (SessionError).
  void ThrowIfSceneFailed();

  RunOptions options_;
  Trace trace_;
  GameObserver observer_;  // outlives the runtime: late notifications find it
  std::unique_ptr<engine::Runtime> runtime_;
  std::unique_ptr<ScriptPlayer> script_;
  std::unique_ptr<Autoplayer> autoplayer_;
  engine::RenderModule* offscreen_ = nullptr;
  int64_t frame_ = 0;
  int start_ = 0;  // build index of the first scene
  int lastCompleted_ = 0;
  bool goalReached_ = false;
  double secondsRun_ = -1;  // the window's real time; headless runs count simulated time
};

}  // namespace Runner
