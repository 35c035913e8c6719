#pragma once
// The start screen and pause menu of a level scene, and the loading screen of the run.
//
// A level scene opens paused on the menu: the Play control, the settings gear faded in,
// the skin shop's buttons and the lobby music. Play starts the level's saved stage when
// none is loaded, hides the menu, fades the gear out, brings the music to its in-game
// volume and ends the pause. During play the pause control, the desktop's Escape key and
// the window losing focus open the menu again.

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

namespace engine::ui {
class Button;
}

namespace Game::UI {

class MenuUI : public engine::Component {
 public:
  static constexpr float kMusicFadeTime = 0.7f;
  static constexpr float kGearShowTime = 0.1f;
  static constexpr float kGearShowAlpha = 0.3f;
  static constexpr float kGearHideTime = 0.75f;

  static MenuUI* Instance() { return instance_.Get(); }

  engine::Ref<engine::SceneObject> MenuPanel;
  engine::Ref<engine::ui::Button> playButton;   // object "Play"
  engine::Ref<engine::ui::Button> pauseButton;  // object "PauseButton", shown during play

  void Play();
  void OpenMenu();
  bool IsMenuOpen() const;
  // Whether the ninja is in play: menu closed and nothing else holding the game paused.
  bool IsPlaying() const;

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool focus) override;
  void OnDestroy() override;

 private:
  // The start-screen look around the menu: gear, shop buttons, lobby music.
  void ShowStartScreen();
  void UpdatePauseButton();

  static inline engine::Ref<MenuUI> instance_;
};

}  // namespace Game::UI

namespace Menu {

// Covers the first level scene of a run while it loads, and for at least
// `LoadingScreenDuration` seconds in all; later scenes drop it at once. The desktop game
// draws the same screen as its very first frame, before any scene is built (the boot
// screen); the time that one was up counts towards the duration, and it goes as soon as
// the level scene's own screen stands in for it.
class LoadingScreen : public engine::Component {
 public:
  static inline bool IsShown = false;
  // The boot screen, kept across the scene load, and when it first showed (Clock()).
  static inline engine::Ref<engine::SceneObject> BootScreen;
  static inline double BootShownAt = 0;
  // Seconds of the machine's steady clock: the frame loop's real time does not run while
  // a scene is being built.
  static double Clock();

  float LoadingScreenDuration = 0;  // authored
  engine::Ref<engine::SceneObject> LoadingScreenPanel;

  void Start() override;

 private:
  engine::Routine HideProcess();
};

}  // namespace Menu
