#pragma once
// Hides the stage's key in a random empty chest half a second after the stage is set up,
// decides whether a smashed empty chest gives a hurt ninja a heart, and hands out what a
// smashed chest held.

#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/scene/component.h"
#include "engine/scene/templates.h"

#include "src/economy/hearts.h"

class Stage;
namespace Game {
class IBreakable;
}

namespace Game::Chests {

class StageChestController : public engine::Component {
 public:
  static constexpr const char* DroppedHeartsAmountKey = "DroppedHeartsAmount";
  static inline engine::Ref<StageChestController> Instance;

  engine::Template KeyChestItemTemplate;
  engine::Template HeartChestItemTemplate;
  ::HeartsSettings HeartsSettings;

  // Hearts given by chests in the current level; stored and flushed at every write.
  int DroppedHeartsAmount() const;
  void DroppedHeartsAmount(int value);
  int droppedHeartsAmountOnStage() const { return droppedHeartsAmountOnStage_; }

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // The level controller may be made after this controller in the scene.
  void SubscribeLevel();
  void OnStageInited(Stage* stage);
  void OnLevelComplete(bool skip);
  void OnBreak(Game::IBreakable* breakable);
  engine::Routine PlaceKey(engine::Ref<Stage> stage);

  int droppedHeartsAmountOnStage_ = 0;
  engine::Connection stageInited_;
  engine::Connection levelComplete_;
  engine::Ref<engine::Component> levelSubscribed_;
};

}  // namespace Game::Chests
