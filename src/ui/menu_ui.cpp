#include "src/ui/menu_ui.h"

#include <algorithm>
#include <chrono>

#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"

#include "src/audio/audio_manager.h"
#include "src/game/base_level.h"
#include "src/game/game_events.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/stage/stage.h"
#include "src/ui/settings_ui.h"
#include "src/ui/skip_level_ui.h"

namespace Game::UI {

namespace {
BaseLevel* MenuLevel() {
  GameHandler* game = GameHandler::Singleton().Get();
  return game ? game->Level() : nullptr;
}
}  // namespace

void MenuUI::OnCreate() {
  instance_ = this;
  if (playButton) playButton->onClick.Add(this, &MenuUI::Play);
  if (pauseButton) pauseButton->onClick.Add(this, &MenuUI::OpenMenu);
}

void MenuUI::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

void MenuUI::Start() {
  // The scene opens on the start screen, with the game held.
  if (MenuPanel) MenuPanel->SetActive(true);
  Pause::SetPause();
  ShowStartScreen();
  UpdatePauseButton();
}

void MenuUI::ShowStartScreen() {
  LevelContext& h = LevelContext::Of();
  if (SettingsUI* settings = SettingsUI::Instance())
    settings->ShowButtonSmoothly(kGearShowTime, kGearShowAlpha);
  h.skinShop->SetActiveSkinShopPanel(true);
  if (AudioManager* audio = AudioManager::Instance.Get())
    audio->SetMusicVolumeSmooth(audio->MusicInLobbyVolume, kMusicFadeTime);
}

void MenuUI::Play() {
  LevelContext& h = LevelContext::Of();
  BaseLevel* level = MenuLevel();
  if (level && !level->CurrentStage) level->StartGame();
  if (MenuPanel) MenuPanel->SetActive(false);
  Pause::OffPause();
  h.skinShop->SetActiveSkinShopPanel(false);
  if (SettingsUI* settings = SettingsUI::Instance()) settings->HideButtonSmoothly(kGearHideTime);
  if (AudioManager* audio = AudioManager::Instance.Get())
    audio->SetMusicVolumeSmooth(audio->MusicInGameVolume, kMusicFadeTime);
  UpdatePauseButton();
}

void MenuUI::OpenMenu() {
  LevelContext& h = LevelContext::Of();
  if (BaseLevel* level = MenuLevel())
    h.progressBar->UpdateLevelProgress(level->GetNumLevel() - 1, level->CurrStageNumber);
  // The pause menu is not the start screen: no shop buttons, no gear, no lobby music
  // in the middle of a stage.
  if (MenuPanel) MenuPanel->SetActive(true);
  Pause::SetPause();
  UpdatePauseButton();
}

bool MenuUI::IsMenuOpen() const { return MenuPanel && MenuPanel->activeSelf(); }

bool MenuUI::IsPlaying() const {
  SkipLevelUI* failure = SkipLevelUI::Instance();
  return !IsMenuOpen() && !Pause::IsPause() && !(failure && failure->IsShown());
}

void MenuUI::Update() {
  if (engine::Input::GetKeyDown(engine::Key::Escape)) {
    if (IsPlaying())
      OpenMenu();
    else if (IsMenuOpen())
      Play();
  }
  UpdatePauseButton();
}

void MenuUI::OnApplicationFocus(bool focus) {
  if (!focus && IsPlaying()) OpenMenu();
}

void MenuUI::UpdatePauseButton() {
  // Only while playing: over a chest room or skin panel, which hold the game paused
  // themselves, the menu's Play would release their pause.
  if (!pauseButton) return;
  bool shown = IsPlaying();
  if (pauseButton->gameObject().activeSelf() != shown) pauseButton->gameObject().SetActive(shown);
}

}  // namespace Game::UI

namespace Menu {

double LoadingScreen::Clock() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void LoadingScreen::Start() { StartRoutine(HideProcess()); }

engine::Routine LoadingScreen::HideProcess() {
  float wait = LoadingScreenDuration;
  if (engine::SceneObject* boot = BootScreen.Get()) {
    wait = std::max(0.0f, wait - static_cast<float>(Clock() - BootShownAt));
    engine::Destroy(boot);
    BootScreen = nullptr;
  }
  if (!IsShown) co_await engine::Seconds{wait};
  if (LoadingScreenPanel) LoadingScreenPanel->SetActive(false);
  IsShown = true;
}

}  // namespace Menu
