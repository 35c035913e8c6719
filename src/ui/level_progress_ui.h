#pragma once
// The menu's level progress bar: the bosses of the last levels (beaten), the current
// level's boss with the count of stages done, and two icons for the bosses to come, joined
// by lines, above a strip of location pictures. The first bar of a run is drawn still; a
// level scene opened later animates the step from the level just beaten.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/templates.h"

#include "src/game/base_level.h"

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace Game::UI {

// One icon of the bar; its images are switched on and off.
class BossProgressIcon : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> BossImage;
  engine::Ref<engine::ui::Image> DeadBossImage;
  engine::Ref<engine::ui::Image> CirclePrevBossImage;
  engine::Ref<engine::ui::Image> CircleCurrBossImage;
  engine::Ref<engine::ui::Image> CircleNextBossImage;
  engine::Ref<engine::ui::Image> KilledImage;
  engine::Ref<engine::SceneObject> StageProgressPanel;
  engine::Ref<engine::ui::Text> StageProgressText;

  // A boss of an earlier level: killed, dead and the previous-boss circle.
  void ShowPrevious();
  // The current level's boss with the stages done ("3/7").
  void ShowCurrent(int stage);
  // A boss to come: its circle only.
  void ShowNext();
};

struct LevelBackground {
  engine::Ref<engine::ui::Image> TopPattern;
  engine::Ref<engine::ui::Image> BottomPattern;
  engine::Ref<engine::ui::Image> LevelImage;
};

struct BossIcon {
  engine::Template BossTemplate;  // the boss the icon stands for, by its template's name
  engine::Template BossProgressIconTemplate;
};

class LevelProgressUI : public engine::Component {
 public:
  static inline engine::Ref<LevelProgressUI> Singleton;
  // The first bar shown in a run of the game is drawn without animation.
  static inline bool ShowOnLaunch = true;

  std::vector<engine::Ref<BossProgressIcon>> bossProgressIcons;  // left to right
  engine::Ref<engine::ui::RectTransform> LocationProgressPanel;
  engine::Ref<engine::ui::RectTransform> BossProgressPanel;
  std::vector<engine::Ref<engine::ui::RectTransform>> Locations;
  std::vector<LevelBackground> LevelBackgrounds;  // [0] the previous level, [1] the current one
  std::vector<BossIcon> BossIcons;
  engine::Template LineTemplate;           // its width is the icon spacing
  std::vector<::LevelParams> LevelParams;  // the level looks, by "PrevStageLevelIdx"
  // The part shown with the menu (the bar and the strip); the bar itself keeps running hidden.
  engine::Ref<engine::SceneObject> panel;

  // `level` is the level number minus 1, `stage` the 0-based stage index.
  void UpdateLevelProgress(int level, int stage);
  engine::Routine UpdateLevelProgressProcess(int level, int stage, float time);

  // The icon spacing w and the screen width in canvas units W.
  float LineWidth() const;
  static float LocationWidth();

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // Places the icons and lines and lays out the location pictures; returns the number of
  // beaten bosses n.
  int BuildBar();
  BossProgressIcon* PlaceIcon(const BossIcon* entry, float x);
  const BossIcon* FindBossIcon(const std::string& bossName) const;
  void ShowLevel(LevelBackground& background, const std::string& picture,
                 const engine::Color& colour);
  void ShowCurrentLevel(LevelBackground& background);
  void SetPanelX(engine::ui::RectTransform* strip, float x);

  mutable float lineWidth = -1;
};

}  // namespace Game::UI
