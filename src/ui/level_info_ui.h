#pragma once
// The heads-up display of where the player stands: the level name, the row of stage icons,
// the level.stage counter with the difficulty number, the stage-finished and level-finished
// banners and the keys panel that pops up when a key is collected. The level flow reaches
// it through the level context (levelInfo), which the live panel binds when created.

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/templates.h"
#include "engine/ui/sprite.h"

#include "src/game/level_context.h"

class PlayerProfile;
namespace engine::ui {
class Image;
class Text;
class UiAnimator;
}  // namespace engine::ui

namespace Game::UI {

// One stage icon: a bar (long when nothing waits at the stage, short beside an extra mark)
// coloured by the stage's state, and the mark of what waits there.
class StageIconUI : public engine::Component {
 public:
  engine::ui::SpritePtr bonusSprite;
  engine::ui::SpritePtr bossSprite;
  engine::ui::SpritePtr skinSprite;
  engine::ui::SpritePtr progressLongSprite;
  engine::ui::SpritePtr progressShortSprite;
  engine::Ref<engine::ui::Image> progressImage;
  engine::Ref<engine::ui::Image> additionalIcon;
  engine::Color completedColor{1, 1, 1, 1};
  engine::Color currentColor{1, 1, 1, 1};
  engine::Color incompletedColor{1, 1, 1, 1};
  StageIconParams stageIconParams;

  // A completed stage shows the long bar and no mark; otherwise the mark of the skin wins
  // over the boss, the boss over the bonus.
  void SetParams(const StageIconParams& p);
};

class LevelInfoUI : public engine::Component, public ILevelInfoPanel {
 public:
  static LevelInfoUI* LevelInfo() { return levelInfo_.Get(); }

  engine::Ref<engine::ui::Text> levelInfo;
  engine::Ref<engine::SceneObject> iconStage;
  engine::Template templateIcon;  // a StageIconUI
  engine::Ref<engine::ui::Text> finalLevel;
  engine::Ref<engine::ui::Text> stageComplite;
  engine::Ref<engine::SceneObject> stagesCountPanel;
  engine::Ref<engine::ui::UiAnimator> stageProgressPanelAnimator;
  engine::Ref<engine::ui::Text> currLvlAndStageText;
  engine::Ref<engine::ui::Text> currConfigText;
  float finalStageDelay = 0.5f;  // real seconds
  engine::Ref<engine::SceneObject> keysPanel;
  float showKeysPanelDuration = 2.0f;  // real seconds

  engine::RoutineHandle finalStageSequence;
  engine::RoutineHandle finalLevelSequence;
  engine::RoutineHandle showKeysPanelSequence;

  // "关卡 " and the number.
  void SetNameLevel(int numer) override;
  // lvl "." stage; callers pass the 1-based stage number.
  void SetCurrLvlAndStageText(int lvl, int stage) override;
  void SetCurrConfigText(int config) override;
  void SetParamsLevelIcon(const std::vector<StageIconParams>& stageIconParams) override;
  void SetActiveStagesCountPanel(bool active) override;
  void SetActiveLevelText(bool active) override;
  // The banners appear `finalStageDelay` real seconds after the call; hiding first keeps
  // them from appearing at all.
  void FinalStage() override;
  void HideFinalStage() override;
  void FinalLevel() override;
  void HideFinalLevel() override;
  void SetActiveKeysPanel(bool active) override;
  // Shows the keys panel for `duration` real seconds; a new call restarts the time.
  void ShowKeysPanel(float duration);
  void AnimShowStageProgressPanel(float delay) override;
  void AnimHideStageProgressPanel(float delay) override;
  void OnStartRide(bool begun);

  void OnKeysCountChanged(int keyCount, int prevKeyCount);

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine BannerProcess(bool stage);
  engine::Routine KeysPanelProcess(float duration);
  engine::Routine AnimProcess(float delay, const char* state);
  void SetShown(const engine::Ref<engine::ui::Text>& text, bool shown);

  static inline engine::Ref<LevelInfoUI> levelInfo_;
  bool claimed_ = false;
  std::shared_ptr<PlayerProfile> profile_;  // the one whose keys are followed
};

}  // namespace Game::UI
