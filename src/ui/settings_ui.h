#pragma once
// The settings gear and its panel of three switches: sound effects, music and vibration.
// Each switch shows its state (the plain frame with the icon at half opacity when off) and
// applies it through the audio manager or the vibration service, which store it.

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "engine/ui/sprite.h"

namespace engine::ui {
class Button;
class Image;
}  // namespace engine::ui

class SettingsUI : public engine::Component {
 public:
  static SettingsUI* Instance() { return instance_.Get(); }

  engine::Ref<engine::ui::Button> settingsButton;
  engine::Ref<engine::SceneObject> settingsPanel;
  engine::Ref<engine::ui::Image> settingsButtonImage;
  engine::Ref<engine::ui::Button> soundsButton;
  engine::Ref<engine::ui::Button> musicButton;
  engine::Ref<engine::ui::Button> vibroButton;
  // Shows the interface language's name; a press moves to the next language.
  engine::Ref<engine::ui::Button> languageButton;
  engine::ui::SpritePtr buttonFrameSprite;  // a switch that is off
  engine::ui::SpritePtr buttonSprite;       // a switch that is on
  bool soundsButtonActive = true;
  bool musicButtonActive = true;
  bool vibroButtonActive = true;

  void SetActiveSoundsButton(bool state);
  void SetActiveMusicButton(bool state);
  void SetActiveVibroButton(bool state);
  void OnClickSoundsButton();
  void OnClickMusicButton();
  void OnClickVibroButton();
  void OnClickLanguageButton();
  // The gear opens and closes the panel.
  void OnClickSettingsButton();
  void SetSettingsButtonInteractable(bool interactable);
  void SetSettingsPanelActive(bool active);
  bool IsSettingsPanelActive() const;
  // Makes the gear clickable and raises its opacity by `alpha` over `time` scaled seconds.
  engine::RoutineHandle ShowButtonSmoothly(float time, float alpha);
  // Makes the gear unclickable and fades it out over `time` real seconds.
  engine::RoutineHandle HideButtonSmoothly(float time);
  engine::Routine ShowButtonSmoothlyProcess(float time, float alpha);
  engine::Routine HideButtonSmoothlyProcess(float time);

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowSwitch(engine::ui::Button* button, bool state);
  engine::RoutineHandle StartFade(engine::Routine fade);

  static inline engine::Ref<SettingsUI> instance_;
  engine::RoutineHandle fadeSequence_;
};
