#pragma once
// The on-screen arrow that points from the ninja towards the stage's exit once the stage
// can be left. `ArrowToElevator` is the one arrow of the scene; `StageArrowToElevator`,
// a stage event of every stage template, drives it: the arrow grows from 80 units to its
// authored size and from faint to opaque as the ninja nears the end elevator, and goes
// away when the elevator takes the ninja.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"

#include "src/stage/stage.h"

class EndElevator;

class ArrowToElevator : public engine::Component {
 public:
  static inline engine::Ref<ArrowToElevator> Singleton;

  engine::Ref<engine::SceneObject> arrow;      // turned towards the exit
  engine::Ref<engine::ui::Image> arrowSprite;  // sized and faded
  // The arrow image's authored size, taken at creation (z = 0).
  engine::Vec3 StartSize{0};

  void Show();
  void Hide();
  // Keeps the image's colour, replaces its opacity.
  void SetAlpha(float alpha);
  void SetSize(float x, float y);
  // Turns the arrow so that its right-hand axis points along `direct` (x-y plane).
  void SetPositionAndDirect(const engine::Vec3& direct);

  void OnCreate() override;
  void OnDestroy() override;
};

class StageArrowToElevator : public StageEvent {
 public:
  // The smallest size and opacity the arrow shrinks and fades to.
  static constexpr float kMinSize = 80;
  static constexpr float kMinAlpha = 0.1f;

  // Authored.
  engine::Ref<EndElevator> endElevator;
  engine::Vec3 localPositionElevator{0};  // the point the arrow points to

  bool show = false;      // shown during this stage
  bool gamePlay = false;  // not the first stage, and the ninja not yet taken
  float startDist = 0;    // ninja to platform at the stage's start

 protected:
  void CallLoadStage() override;
  void CallLateUpdateStage() override;
  void CallUnLoadStage() override;

 private:
  void StopGame();
  float DistanceToPlatform() const;
};
