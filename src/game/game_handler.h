#pragma once
// The central object of a level scene: the way every other part reaches the level
// controller, the player, the player profile and the skin service, and the owner of the
// queue of game events. It turns the level controller's completion notifications into
// completion events, the player's death into a failure event, and the failure panel's
// choices into the lose, skip and continue paths; it reports every stage outcome and moves
// the difficulty.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include "src/game/base_level.h"
#include "src/player/player_context.h"
#include "src/stage/event_game.h"
#include "src/stage/stage_context.h"

class BaseLevel;
class FailedLevel;
class Player;
class PlayerProfile;
namespace Skins {
class ISkinService;
}

class GameHandler : public engine::Component, public IPlayState, public ISkinSource {
 public:
  // The event queue: events in the order they were added.
  class GameEventHandler {
   public:
    // Appends and starts the event; it may run its first Update in this very frame.
    void AddEvent(std::shared_ptr<EventGame> e);
    // Advances every event once. The length is read before each step, so events added
    // during the pass are reached in it; after a removal the next event slides into the
    // removed one's place and waits for the next frame.
    void Update();
    // Removes the first occurrence; End is not called. Unknown events are ignored.
    void RemoveEvent(EventGame* e);

    const std::vector<std::shared_ptr<EventGame>>& events() const { return eventGames; }

   private:
    std::vector<std::shared_ptr<EventGame>> eventGames;
  };

  GameHandler();
  ~GameHandler() override;

  static engine::Ref<GameHandler> Singleton() { return singleton_; }

  GameEventHandler& EventHandler() { return *eventHandler_; }
  BaseLevel* Level() const override;
  ::Player* ThePlayer() const override;
  ::PlayerProfile* Profile() const override { return PlayerProfile.get(); }
  Skins::ISkinService* WornSkins() const override { return SkinService.get(); }

  // Scene data.
  engine::Ref<BaseLevel> levelControll;
  engine::Ref<::Player> Player;

  std::shared_ptr<::PlayerProfile> PlayerProfile;
  std::shared_ptr<Skins::ISkinService> SkinService;

  // The most recent failure event; replaced at every death.
  std::shared_ptr<FailedLevel> failedLevel;

  // Notifications of the level controller.
  void StageComplete(bool skip);
  void LevelComplete(bool skip);
  void OnStageCompleted(bool skip);
  void OnLevelCompleted(bool skip);

  // Player.Dead, once per death.
  void PlayerDead();
  void OnFailedLevelBlackout(FailedLevel* failed);
  // Revives the player where it died, after a rewarded video.
  void ContinueStage();
  // The stage counts as finished without a win; health drops to 1.
  void SkipStage();
  // After `delay` scaled seconds and any pause, the next level's scene.
  void LevelPassedWithDelay(float delay);
  // Runs `action` one frame later.
  engine::RoutineHandle ShowVideoCbk(std::function<void()> action);

  // The stage report; result "win", "lose_lose", "lose_continue" or "lose_skip".
  void SendStageResult(const std::string& result);
  // Location number of a stage template name: "Location 12" or "Location_p_12" give 12;
  // -1 for any other name.
  static int ParseLocation(const std::string& templateName);

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void LosePath(std::shared_ptr<FailedLevel> failed);
  void SkipPath(std::shared_ptr<FailedLevel> failed);
  void ChangeDifficulty(int delta);
  engine::Routine ShowVideoCbkProcess(std::function<void()> action);
  engine::Routine LevelPassedProcess(float delay);

  static inline engine::Ref<GameHandler> singleton_;
  std::unique_ptr<GameEventHandler> eventHandler_;
  bool subscribed_ = false;
};
