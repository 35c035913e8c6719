#pragma once
// The preview of a leap: the predicted path drawn as a line, cut at the first obstacle,
// with dots along it and a marker at its end. Visible exactly while an aim is active.
// When a surface the body touches takes part of the aim away (a wall its sideways part, a
// ceiling its upward part), the path the drag asked for is drawn too, in warning colours,
// up to the surface, with a bar on the surface where it stops: the player sees why the
// leap goes where it goes. Widths and sizes are parts of the screen height, so the preview
// reads the same on a phone as on a monitor.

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

  // Parts of the screen height: the line's width, a dot's and the end marker's diameter,
  // and the surface bar's length.
  static constexpr float kLineWidth = 0.011f;
  static constexpr float kDotSize = 0.02f;
  static constexpr float kMarkerSize = 0.032f;
  static constexpr float kCutBarLength = 0.08f;

  static inline engine::Ref<LineTrajectory> Singleton;

  engine::Ref<engine::LineRenderer> baseLine;
  engine::Ref<engine::SceneObject> point;
  // Spread evenly along the drawn path; unit spheres, scaled to the screen.
  std::vector<engine::Ref<engine::SceneObject>> dots;
  engine::Ref<engine::LineRenderer> cutLine;
  engine::Ref<engine::SceneObject> cutMarker;  // a unit box, scaled to a bar

  void UpdateTrajectory(const std::vector<engine::Vec3>& worldPoint, Player& player);
  // With the body's capsule radius given directly.
  void UpdateTrajectory(const std::vector<engine::Vec3>& worldPoint, float bodyRadius);
  void ShowTrajectory();
  void HideTrajectory();
  bool IsShown() const;

  // The path the drag asked for (world points from the leap's start) and the touched
  // surface (a point on it and its normal): draws the asked path up to the surface and the
  // bar where it meets it.
  void ShowCut(const std::vector<engine::Vec3>& askedPath, const engine::Vec3& surfacePoint,
               const engine::Vec3& surfaceNormal);
  void HideCut();
  bool IsCutShown() const;
  // World units that span the screen's height at the preview's distance from the camera.
  float ScreenHeightInWorld() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::Vec3 OnCameraSphere(const engine::Vec3& p) const;
  void PlaceDots(const std::vector<engine::Vec3>& drawn, size_t count);
};
