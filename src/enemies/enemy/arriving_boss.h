#pragma once
// A boss as the boss arrival moves it: the talking copy stops turning to its target, holds
// its weapon in hand, runs and stands, and its own materials dissolve. The enemy kinds
// implement it through Enemy.

#include <vector>

namespace engine {
class Material;
class SceneObject;
}  // namespace engine

namespace Game::Enemy {

class IArrivingBoss {
 public:
  virtual ~IArrivingBoss() = default;
  virtual void SetNeedUpdateTarget(bool on) = 0;
  virtual void SetActiveIKFabrics(bool active) = 0;
  // The weapon's object, and the finger it is held by; null when the boss has none.
  virtual engine::SceneObject* WeaponObject() const = 0;
  virtual engine::SceneObject* RightFingerObject() const = 0;
  virtual void RunAnim() = 0;
  virtual void IdleAnim() = 0;
  // The boss's renderers' own materials.
  virtual std::vector<engine::Material*> GetMaterials() = 0;
};

}  // namespace Game::Enemy
