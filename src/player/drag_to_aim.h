#pragma once
// The on-screen hint that tells the player to drag to aim. Shown when control returns to
// the player; hidden after a delay of real time, so slow motion does not stretch it.
// A first-run lesson may hold the hint up beyond the game's own hide: the widget is shown
// while either the game shows it or the lesson holds it.

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

class DragToAim : public engine::Component {
 public:
  static inline engine::Ref<DragToAim> Singleton;

  engine::Ref<engine::SceneObject> uiObject;

  void Show() {
    shown_ = true;
    Apply();
  }
  void Hide() {
    shown_ = false;
    Apply();
  }
  void Hold(bool held) {
    held_ = held;
    Apply();
  }
  // The game's own request, apart from any hold.
  bool IsShownByGame() const { return shown_; }
  bool IsHeld() const { return held_; }
  // Each call starts its own wait.
  void Hide(float delay) { StartRoutine(HideProcess(delay)); }

  void OnCreate() override { engine::ClaimSingleInstance(this, Singleton); }
  void OnDestroy() override {
    if (Singleton == this) Singleton = nullptr;
  }

 private:
  void Apply() {
    if (uiObject) uiObject->SetActive(shown_ || held_);
  }
  engine::Routine HideProcess(float delay) {
    co_await engine::RealSeconds{delay};
    Hide();
  }

  bool shown_ = false;
  bool held_ = false;
};
