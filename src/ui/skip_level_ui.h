#pragma once
// The failure panel: offered when the ninja dies. The skip control skips the stage for a
// rewarded video, the continue control revives the ninja on the spot for one, and the close
// control (the stage is lost, the level restarts) appears two real seconds after the panel.
// Hiding the panel drops every handler of its controls, so the next failure starts clean.

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

namespace engine::ui {
class Button;
}

namespace Game::UI {

class SkipLevelUI : public engine::Component {
 public:
  static constexpr float kCloseButtonDelay = 2.0f;  // real seconds

  static SkipLevelUI* Instance() { return instance_.Get(); }

  engine::Ref<engine::SceneObject> panel;
  engine::Ref<engine::ui::Button> ClosePanelButton;
  engine::Ref<engine::ui::Button> SkipLevelButton;
  // Revives the ninja where it died after a rewarded video (the game handler's continue).
  engine::Ref<engine::ui::Button> ContinueButton;

  void ShowPanel();
  void HidePanel();
  bool IsShown() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::Routine ShowCloseButtonProcess();
  void SetCloseButtonShown(bool shown);

  static inline engine::Ref<SkipLevelUI> instance_;
  engine::RoutineHandle closeButtonSequence_;
};

}  // namespace Game::UI
