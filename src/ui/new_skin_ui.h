#pragma once
// The panel after a completed stage that shows how far the player has come towards the next
// skin of the unlock order: the skin's picture unlocking as a percentage, the step gained by
// the stage animated once per completion. At 100 % the skin is offered: keep it for a
// rewarded video, or lose it (it is then passed over until every other skin is taken).

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

namespace engine {
class SceneObject;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

namespace Skins {

class Skin;

// v x 100 rounded to the nearest whole number, halves to the even neighbour, and "%".
std::string ProgressText(float v);

class NewSkinUI : public engine::Component {
 public:
  static inline engine::Ref<NewSkinUI> Instance;
  static constexpr const char* SkinForOpenShownKey = "sfos";

  engine::Ref<engine::SceneObject> newSkinPanel;
  engine::Ref<engine::SceneObject> inProgressPanel;
  engine::Ref<engine::SceneObject> skinAvailablePanel;
  std::vector<engine::Ref<engine::ui::Text>> headersText;
  std::vector<engine::Ref<engine::ui::Image>> skinImages;
  std::vector<engine::Ref<engine::ui::Image>> progressImages;
  engine::Ref<engine::ui::Image> lockSkinImage;
  std::vector<engine::Ref<engine::ui::Text>> progressTexts;
  engine::Ref<engine::ui::Button> loseItButton;
  Skin* currentSkin = nullptr;
  bool ProgressAnimationShown = false;
  bool NeedProgressAnimation = false;

  static bool SkinForOpenShown();
  static void SkinForOpenShown(bool value);

  bool IsNewSkin();
  void ShowWithDelayIfSkin(float delay);
  void SetActive(bool active);
  void UpdatePanel();
  void ShowSkinAvailablePanel();
  void ShowSkinInProgressPanel();
  void UpdateHeadersText(const std::string& text);
  void SetSkinImagesSprite(const std::string& sprite);
  void SetProgressImagesFillAmount(float value);
  void SetProgressTextsProgress(float value);
  void OnClickLoseItButton();
  void OnClickKeepItButton();
  void KeepItRewardAction();
  void KeepItDismissAction();
  void ResetSkippedSkinsIfNewCycle(bool available);

  // The progress f = (s - p) / (n - p) after the completed stage s of the current level.
  float Progress() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::Routine ShowWithDelay(float delay);
  engine::Routine AnimatedProgress(float start, float target, float time);
  engine::Routine ShowLoseItButtonWithDelay(float delay);
  engine::Routine ShowVideoCbk();
  void ShowProgress(float value);
  int Level() const;
  int StageNumber() const;
  int SkinStage2() const;

  engine::RoutineHandle animation;
};

}  // namespace Skins
