#pragma once
// The on-screen hint that tells the player to drag to aim. Shown when control returns to
// the player; hidden after a delay of real time, so slow motion does not stretch it.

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
    if (uiObject) uiObject->SetActive(true);
  }
  void Hide() {
    if (uiObject) uiObject->SetActive(false);
  }
  // Each call starts its own wait.
  void Hide(float delay) { StartRoutine(HideProcess(delay)); }

  void OnCreate() override { engine::ClaimSingleInstance(this, Singleton); }
  void OnDestroy() override {
    if (Singleton == this) Singleton = nullptr;
  }

 private:
  engine::Routine HideProcess(float delay) {
    co_await engine::RealSeconds{delay};
    Hide();
  }
};
