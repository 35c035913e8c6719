#pragma once
// The weapon's trail and glow: played at every hit the ninja lands, and swapped for the
// effect of each new weapon skin.

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/particle_system.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace Skins {
class WeaponSkin;
}
class Player;

class WeaponVFX : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> trailPS;
  engine::Ref<Player> player;
  engine::Ref<engine::SceneObject> weaponVFXParent;

  void StartAttack() { ShowAnim(); }
  void ShowAnim() {
    if (trailPS) trailPS->Play();
  }
  // Only while this object is active in the scene.
  void SetWeapon(const Skins::WeaponSkin* weaponSkin);

  void Start() override;

 private:
  engine::Routine SetWeaponProcess(const Skins::WeaponSkin* weaponSkin);
  engine::RoutineHandle setWeaponSequence;
};
