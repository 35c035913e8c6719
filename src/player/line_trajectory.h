#pragma once
// The preview of a leap: the predicted path drawn as a line, cut at the first obstacle,
// with a marker at its end. Visible exactly while an aim is active.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

class Player;

class LineTrajectory : public engine::Component {
 public:
  // Drawn points sit on this sphere around the camera, so the line reads at one depth.
  static constexpr float kCameraDistance = 14.0f;
  // The swept capsule around each path point: its axis runs from 0.9 above to 0.3 below,
  // with 0.9 of the body's radius.
  static constexpr float kSweepTop = 0.9f;
  static constexpr float kSweepBottom = 0.3f;
  static constexpr float kSweepRadiusFactor = 0.9f;

  static inline engine::Ref<LineTrajectory> Singleton;

  engine::Ref<engine::LineRenderer> baseLine;
  engine::Ref<engine::SceneObject> point;

  void UpdateTrajectory(const std::vector<engine::Vec3>& worldPoint, Player& player);
  // With the body's capsule radius given directly.
  void UpdateTrajectory(const std::vector<engine::Vec3>& worldPoint, float bodyRadius);
  void ShowTrajectory();
  void HideTrajectory();
  bool IsShown() const;

  void OnCreate() override;
  void OnDestroy() override;
};
