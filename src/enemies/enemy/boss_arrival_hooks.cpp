/*
 * Lets the level flow drive a boss through plain scene objects, without knowing the Enemy class.
 * Each hook finds the Enemy on the object it is given and forwards the call; without one, the
 * actions do nothing and the queries return null or an empty list.
 */
#include "engine/render/material.h"
#include "engine/scene/scene_object.h"

#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/enemy_controll.h"
#include "src/enemies/enemy/weapon.h"

namespace Game::Enemy {

void ConnectBossArrivalHooks(LevelFlowHooks::Enemies& f, const engine::Object* owner) {
  // Searches the object itself and not its children, so callers must pass the object that carries
  // the Enemy. It captures nothing, so the copies held by the hooks depend on no local of this
  // function.
  auto enemy = [](engine::SceneObject& o) { return o.GetComponent<Enemy>(); };
  f.SetNeedUpdateTarget.Connect(owner, [enemy](engine::SceneObject& o, bool on) {
    if (Enemy* e = enemy(o)) e->NeedUpdateTarget = on;
  });
  f.SetActiveIKFabrics.Connect(owner, [enemy](engine::SceneObject& o, bool on) {
    if (Enemy* e = enemy(o)) e->SetActiveIKFabrics(on);
  });
  f.WeaponOf.Connect(owner, [enemy](engine::SceneObject& o) -> engine::SceneObject* {
    Enemy* e = enemy(o);
    Weapon::Weapon* w = e ? e->weapon.Get() : nullptr;
    return w ? &w->gameObject() : nullptr;
  });
  f.RightFingerOf.Connect(owner, [enemy](engine::SceneObject& o) -> engine::SceneObject* {
    Enemy* e = enemy(o);
    return e ? e->RightFinger.Get() : nullptr;
  });
  f.RunAnim.Connect(owner, [enemy](engine::SceneObject& o) {
    if (Enemy* e = enemy(o)) e->RunAnim();
  });
  f.IdleAnim.Connect(owner, [enemy](engine::SceneObject& o) {
    if (Enemy* e = enemy(o)) e->IdleAnim();
  });
  f.GetMaterials.Connect(owner, [enemy](engine::SceneObject& o) {
    Enemy* e = enemy(o);
    return e ? e->GetMaterials() : std::vector<engine::Material*>{};
  });
}

}  // namespace Game::Enemy
