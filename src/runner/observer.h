#pragma once
// Watches a running game and writes what happens to the trace: scenes and stages loaded,
// stages and levels completed, hits, enemies' shots, deaths, chests, keys, coins, panels
// shown and hidden, analytics events as sent and the stand-in adverts. It subscribes to the game's
// own notifications where they exist and compares the rest frame by frame.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

#include "src/runner/trace.h"

namespace engine {
struct FrameTimeSummary;
class Component;
class SceneObject;
}  // namespace engine
class BaseLevel;
class GameHandler;
class Player;
class PlayerProfile;
class Stage;

namespace Runner {

// The saved progress and the player's counters, as the summary and the runner's goal read
// them.
struct GameState {
  int level = 1;  // saved progress
  int stage = 0;  // 0-based
  int health = 0;
  int coins = 0;
  int keys = 0;
  int difficulty = 0;  // 0-based configuration index
};
GameState ReadGameState();

class GameObserver {
 public:
  explicit GameObserver(Trace& trace);
  ~GameObserver();
  GameObserver(const GameObserver&) = delete;
  GameObserver& operator=(const GameObserver&) = delete;

  // Call with the frame about to run, then after it has run.
  void BeginFrame(int64_t frame);
  void AfterFrame();

  // One analytics event as the desktop SDK sends it ({"event":..., "params":{...}}).
  void Analytics(std::string_view line);
  // The stand-in advert of `kind` is shown or hidden.
  void Ad(std::string_view kind, std::string_view state);
  // The last line: what the run reached, then how long its frames took.
  void Summary(int64_t frames, double secondsSimulated, int exitCode,
               const engine::FrameTimeSummary& times);

  // Counted events (for tests and the soak run).
  int stagesCompleted() const { return stagesCompleted_; }
  int levelsCompleted() const { return levelsCompleted_; }
  int deaths() const { return deaths_; }

 private:
  void WatchScene();
  void WatchLevel(BaseLevel* level);
  void WatchStage(BaseLevel* level);
  void WatchPlayer(GameHandler* gh);
  void WatchProfile(GameHandler* gh);
  void WatchEnemies();
  // Subscribes to chests and starts watching panels among the components made since the
  // last look (all of them in a new scene).
  void WatchNewComponents(bool everything);
  void WatchPanels();

  Trace& trace_;
  // Lifetime token captured by every subscription: handlers raised after the observer is
  // gone do nothing.
  std::shared_ptr<GameObserver*> self_;
  int64_t frame_ = 0;
  engine::Ref<engine::SceneObject> sceneMark_;
  engine::Ref<engine::Component> level_;
  engine::Ref<engine::Component> stage_;
  int stageLevel_ = 0, stageIndex_ = 0;
  engine::Ref<engine::Component> player_;
  int lastHealth_ = 0;
  bool playerDead_ = false;
  // Held so that a later profile can never reuse its address unseen.
  std::shared_ptr<PlayerProfile> profile_;
  std::set<uint64_t> enemies_;  // handles already subscribed
  std::set<uint64_t> chests_;
  struct PanelWatch {
    engine::Ref<engine::SceneObject> object;
    std::string name;
    bool shown = false;
  };
  std::vector<PanelWatch> panels_;
  uint64_t componentsSeen_ = 0;  // World::componentsMade at the last look
  int stagesCompleted_ = 0, levelsCompleted_ = 0, deaths_ = 0;
};

}  // namespace Runner
