#pragma once
// The warning above an enemy: a red ring that fills while its attack charges. It is drawn
// at a fixed distance in front of the camera, on the line to the enemy, so it keeps one
// size on the screen whatever the enemy's depth.

#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"

namespace engine {
class Camera;
}
namespace Game::Enemy {
class AttackTarget;
class Enemy;
}  // namespace Game::Enemy

// A ring in its object's x-y plane, facing -z, filled clockwise from the top.
class RingFill : public engine::MeshRenderer {
 public:
  float innerRadius = 0.3f;
  float outerRadius = 0.45f;
  int segments = 48;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void SetFillAmount(float amount);

  void Collect(const engine::Camera& camera, engine::DrawList& out) override;

 private:
  void Rebuild();
  float fillAmount_ = 1;
  float builtAmount_ = -1;
};

class AttackIcon : public engine::Component {
 public:
  // How far in front of the camera the icon is drawn.
  static constexpr float kCameraDistance = 13;

  engine::Ref<RingFill> circleRed;
  // The visible part, a child of the icon.
  engine::Ref<engine::SceneObject> baseIcon;

  void SetAttackTarget(Game::Enemy::AttackTarget* attackTarget);
  void SetActiveIcon(bool active);

  void OnCreate() override;
  // After the frame's updates, so it shows this frame's state of the cycle.
  void LateUpdate() override;

 private:
  // The cycle belongs to the enemy; the enemy's handle says whether it still exists.
  Game::Enemy::AttackTarget* attackTarget_ = nullptr;
  engine::Ref<Game::Enemy::Enemy> owner_;
  // The game camera, found once rather than searched for every frame.
  engine::Ref<engine::Camera> camera_;
};

// Registers the template "AttackIcon": a dark ring with the red charge ring over it.
void RegisterAttackIconTemplate();
