/*
 * Turns button clicks into on/off settings and fades the gear in and out. A click handler flips
 * the cached flag and passes it to the matching setter, which redraws the switch, keeps the flag
 * and forwards the state to the audio manager or the vibration service. Start runs the same
 * setters with the states those services already hold, so pictures and flags agree with them. Both
 * fades run as routines behind one shared handle.
 */
#include "src/ui/settings_ui.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/platform/vibration.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

#include "src/audio/audio_manager.h"
#include "src/ui/language.h"

using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::Time;
using engine::ui::Button;
using engine::ui::Image;

void SettingsUI::OnCreate() {
  // The last panel created is the one others reach.
  instance_ = this;
  if (settingsButton) settingsButton->onClick.Add(this, &SettingsUI::OnClickSettingsButton);
  if (soundsButton) soundsButton->onClick.Add(this, &SettingsUI::OnClickSoundsButton);
  if (musicButton) musicButton->onClick.Add(this, &SettingsUI::OnClickMusicButton);
  if (vibroButton) vibroButton->onClick.Add(this, &SettingsUI::OnClickVibroButton);
  if (languageButton) languageButton->onClick.Add(this, &SettingsUI::OnClickLanguageButton);
}

void SettingsUI::Start() {
  SetActiveSoundsButton(AudioManager::SoundsActive());
  SetActiveMusicButton(AudioManager::MusicActive());
  SetActiveVibroButton(engine::VibrationService::VibroActive());
}

void SettingsUI::OnDestroy() {
  // A newer panel may already hold the slot; only the current holder clears it.
  if (instance_.Get() == this) instance_ = nullptr;
}

void SettingsUI::ShowSwitch(Button* button, bool state) {
  if (!button) return;
  if (auto* image = button->GetComponent<Image>())
    image->SetSprite(state ? buttonSprite : buttonFrameSprite);
  // The first child is taken as the icon, so child order matters. A button without children just
  // gets its frame swapped.
  const auto& children = button->gameObject().children();
  if (children.empty()) return;
  if (auto* icon = children.front()->GetComponent<Image>()) icon->SetAlpha(state ? 1.0f : 0.5f);
}

void SettingsUI::SetActiveSoundsButton(bool state) {
  ShowSwitch(soundsButton.Get(), state);
  soundsButtonActive = state;
  // With no audio manager in the scene the static setter still takes the state, so the choice is
  // not lost.
  if (AudioManager* audio = AudioManager::Instance.Get())
    audio->SetActiveSounds(state);
  else
    AudioManager::SetSoundsActive(state);
}

void SettingsUI::SetActiveMusicButton(bool state) {
  ShowSwitch(musicButton.Get(), state);
  musicButtonActive = state;
  if (AudioManager* audio = AudioManager::Instance.Get())
    audio->SetActiveMusic(state);
  else
    AudioManager::SetMusicActive(state);
}

void SettingsUI::SetActiveVibroButton(bool state) {
  ShowSwitch(vibroButton.Get(), state);
  vibroButtonActive = state;
  engine::VibrationService::SetVibroActive(state);
}

namespace {
void ClickSound() {
  if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlayClickButtonSound();
}
}  // namespace

void SettingsUI::OnClickSoundsButton() {
  // Requested before the flip, so a press that turns sounds off asks for its click while they are
  // still on.
  ClickSound();
  SetActiveSoundsButton(!soundsButtonActive);
}

void SettingsUI::OnClickMusicButton() {
  ClickSound();
  SetActiveMusicButton(!musicButtonActive);
}

void SettingsUI::OnClickVibroButton() {
  ClickSound();
  SetActiveVibroButton(!vibroButtonActive);
}

void SettingsUI::OnClickSettingsButton() {
  ClickSound();
  SetSettingsPanelActive(!IsSettingsPanelActive());
}

void SettingsUI::SetSettingsButtonInteractable(bool interactable) {
  if (settingsButton) settingsButton->SetInteractable(interactable);
  // A gear put away for play must not swallow the presses that aim the leap.
  if (settingsButtonImage) settingsButtonImage->SetRaycastTarget(interactable);
}

void SettingsUI::SetSettingsPanelActive(bool active) {
  if (settingsPanel) settingsPanel->SetActive(active);
}

bool SettingsUI::IsSettingsPanelActive() const {
  // A panel under an inactive parent counts as closed, so the gear then asks to open it.
  return settingsPanel && settingsPanel->activeInHierarchy();
}

RoutineHandle SettingsUI::StartFade(Routine fade) {
  // One fade at a time: a hide still running would otherwise fight a new show and leave
  // the gear half visible and unclickable.
  StopRoutine(fadeSequence_);
  fadeSequence_ = StartRoutine(std::move(fade));
  return fadeSequence_;
}

RoutineHandle SettingsUI::ShowButtonSmoothly(float time, float alpha) {
  return StartFade(ShowButtonSmoothlyProcess(time, alpha));
}

RoutineHandle SettingsUI::HideButtonSmoothly(float time) {
  return StartFade(HideButtonSmoothlyProcess(time));
}

// Adds to the current opacity instead of aiming at a fixed one: from 0.2 with `alpha` 0.5 the gear
// ends near 0.7, and repeated calls add up until the clamp at 1.
Routine SettingsUI::ShowButtonSmoothlyProcess(float time, float alpha) {
  SetSettingsButtonInteractable(true);
  // Applies the whole rise at once and keeps a zero `time` out of the division below.
  if (time <= 0) {
    if (settingsButtonImage)
      settingsButtonImage->SetAlpha(std::min(1.0f, settingsButtonImage->color().a + alpha));
    co_return;
  }
  for (float t = 0; t < time;) {
    co_await NextFrame{};
    const float dt = Time::deltaTime();
    // Looked up again after each wait, since the image may have gone in the meantime.
    if (Image* image = settingsButtonImage.Get())
      image->SetAlpha(std::clamp(image->color().a + alpha / time * dt, 0.0f, 1.0f));
    t += dt;
  }
}

Routine SettingsUI::HideButtonSmoothlyProcess(float time) {
  SetSettingsButtonInteractable(false);
  SetSettingsPanelActive(false);
  Image* image = settingsButtonImage.Get();
  if (!image) co_return;
  if (time <= 0) {
    image->SetAlpha(0);
    co_return;
  }
  // The rate is fixed from the opacity at the start: 0.8 over 0.5 s gives 1.6 per second, so a
  // frame of 0.1 s takes off 0.16.
  const float step = image->color().a / time;
  // Real time: play starts with this fade, and an aim at once slows time to a tenth, which
  // would keep the greyed-out gear over the aim for seven seconds and more.
  for (float t = 0; t < time;) {
    co_await NextFrame{};
    const float dt = Time::unscaledDeltaTime();
    if (Image* img = settingsButtonImage.Get())
      img->SetAlpha(std::max(0.0f, img->color().a - step * dt));
    t += dt;
  }
}

void SettingsUI::OnClickLanguageButton() {
  ClickSound();
  Game::UI::SwitchLanguage(Game::UI::NextLanguage());
}
