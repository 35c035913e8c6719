/*
 * Hooks the trail to the player's attack signal and rebuilds the effect when a skin is set. The
 * swap is a routine spread over frames: it empties the parent, instantiates the skin's template
 * there and points `trailPS` at the new particles, which later attacks then play.
 */
#include "src/player/weapon_vfx.h"

#include "engine/scene/world.h"

#include "src/player/player.h"
#include "src/skins/skin.h"

using namespace engine;

void WeaponVFX::Start() {
  if (Player* p = player.Get()) p->AttackEnemys().PlayerAttack.Add(this, &WeaponVFX::StartAttack);
}

void WeaponVFX::SetWeapon(const Skins::WeaponSkin* weaponSkin) {
  if (!gameObject().activeInHierarchy()) return;
  // Stopping the earlier swap keeps two routines from filling the same parent.
  if (setWeaponSequence) StopRoutine(setWeaponSequence);
  setWeaponSequence = StartRoutine(SetWeaponProcess(weaponSkin));
}

Routine WeaponVFX::SetWeaponProcess(const Skins::WeaponSkin* weaponSkin) {
  // The old effects go one per frame.
  for (;;) {
    SceneObject* parent = weaponVFXParent.Get();
    if (!parent) break;
    SceneObject* next = nullptr;
    for (const auto& ch : parent->children())
      if (!ch->IsDestroyed()) {
        next = ch.get();
        break;
      }
    if (!next) break;
    Destroy(next);
    co_await NextFrame{};
  }
  if (!weaponSkin || !weaponSkin->VFXTemplate.valid()) co_return;
  SceneObject* fx = weaponSkin->VFXTemplate.Instantiate(weaponVFXParent.Get());
  if (!fx) co_return;
  Ref<SceneObject> fxRef(fx);
  co_await NextFrame{};
  // The effect may have been destroyed during the wait, and the raw `fx` cannot show that.
  if (!fxRef) co_return;
  fx->transform().SetLocalScale(Vec3(1));
  fx->transform().SetLocalPosition(Vec3(0));
  fx->transform().SetLocalRotation(Identity());
  trailPS = fx->GetComponentInChildren<ParticleSystem>(true);
}
