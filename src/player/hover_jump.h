#pragma once
// The aim of a leap: a press starts it, the drag away from the press point sets direction
// and strength, the predicted path is drawn while the finger is held, and the release
// launches. A plain object owned by the player.

#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/input.h"

namespace engine {
class Component;
}
class Player;

class HoverJump {
 public:
  // Strength multiplier from drag pixels to launch speed (world units per second).
  static constexpr float kForceScale = 0.05f;
  // Drags converted to the world shorter than this aim straight up.
  static constexpr float kMinWorldDrag = 4.0f;
  static constexpr int kPathPoints = 10;
  static constexpr float kPathTimeStep = 0.05f;
  // The path starts this far below the player's position.
  static constexpr float kPathDrop = 0.25f;

  // Only the first touch aims: multi-touch input is switched off for the application.
  HoverJump();

  bool Active() const { return active; }
  void SetForce(float minForce, float maxForce);
  float MinForce() const { return minForce; }
  float MaxForce() const { return maxForce; }

  // The aim works on the frame's pointer as the player hands it over, after the
  // interface's hit test: it never reads the input itself.
  // A press of the primary pointer began this frame, and not on an interactive widget.
  bool CheckMouseClickHover(const engine::PointerFrame& pointer) const;
  void StartDetectTrajectory(const engine::PointerFrame& pointer);
  void Update(Player& player, const engine::PointerFrame& pointer);
  void UpdatePoints(Player& player);
  // The aim is active and the pointer is no longer held.
  bool CheckDisable(const engine::PointerFrame& pointer) const;
  void Disable();
  const engine::Vec3& GetTrajectory() const { return force; }
  const std::optional<std::vector<engine::Vec3>>& Points() const { return pointsP; }
  // The enemy on the straight chord of the path, or null; level geometry hides enemies.
  engine::Component* GetEnemyInTrajectory() const;

  // The drag from the press point to `pointer`, lengthened by `minForce` (screen pixels).
  engine::Vec2 ExtendedDrag(const engine::Vec2& pointer) const;
  // The launch velocity for a drag already turned into a world vector `v`; the part that
  // points into an axis-aligned surface with normal `touched` is dropped.
  engine::Vec3 ForceFromWorldDrag(engine::Vec3 v, const engine::Vec3* touched) const;

 private:
  // Draws, beside the preview, the part of the aim `v` that the touched surface drops, or
  // hides it when nothing is dropped.
  void ShowWhatTheSurfaceTakes(Player& player, const engine::Vec3& v,
                               std::optional<engine::Vec3> contact, const engine::Vec3& normal);

  bool active = false;
  engine::Vec3 force{0};
  engine::Vec2 posMouse{0};
  float maxForce = 500;
  float minForce = 300;
  std::optional<std::vector<engine::Vec3>> pointsP;
};
