#pragma once
// Arrows at the screen's edge that point towards attacking enemies off the screen: one
// arrow per such enemy, made from a template under a common parent, its marker pushed out
// along the arrow towards the edge the enemy lies beyond.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/templates.h"

namespace engine {
class Camera;
class SceneObject;
class Transform;
}  // namespace engine
namespace Game::Enemy {
class Enemy;
}
class Player;

class WarningAttackEnemyUI : public engine::Component {
 public:
  static WarningAttackEnemyUI* Instance() { return instance_.Get(); }

  engine::Ref<Player> player;
  // The arrow; its first child is the marker. Copies go under `iconsParent`.
  engine::Template templateIcon;
  engine::Ref<engine::SceneObject> iconsParent;

  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  // After `delay` seconds of real time: without `active` the arrows go; then Active.
  void ActiveWithDelay(bool active, float delay);
  void RemoveIcons();
  void SetDirection(engine::Transform& arrow, Game::Enemy::Enemy& enemy);
  // The parameter along p1 -> p2 of its crossing with the line through m1 and m2.
  static float GetTContactLines(engine::Vec2 p1, engine::Vec2 p2, engine::Vec2 m1, engine::Vec2 m2);
  const std::vector<engine::Ref<engine::SceneObject>>& Icons() const { return icons; }

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine ActiveWithDelayProcess(bool active, float delay);
  void OnLevelFinished(bool);
  // Found once, not searched for every frame.
  engine::Camera* GameCamera();
  engine::Ref<engine::Camera> camera_;
  static inline engine::Ref<WarningAttackEnemyUI> instance_;
  std::vector<engine::Ref<engine::SceneObject>> icons;
  bool active_ = false;
};

// The overlay of arrows with its arrow template ("WarningArrow"), on its own canvas.
WarningAttackEnemyUI* BuildWarningArrows(Player* player);
