#pragma once
// The ninja's leap attack: it has no button and cuts whatever its body passes through.
// Every frame a fixed volume around the ninja is tested against enemies, chests and
// breakables; the nearest of each kind that level geometry does not shield is hit.

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/physics/collider.h"

class Player;

class AttackEnemy {
 public:
  // Impulse on a hit enemy's ragdoll, aimed at a point this far above its position.
  static constexpr float kHitImpulse = 100.0f;
  static constexpr float kHitAimHeight = 0.8f;

  // Raised for every hit the ninja lands.
  engine::Signal<> PlayerAttack;

  void Init(engine::CapsuleCollider* capsule, Player* player);
  void UpdateAttack();

 private:
  // Stages of the test; false ends the whole test for this frame.
  bool AttackEnemies(const engine::Vec3& top, const engine::Vec3& bottom, float r,
                     const engine::Vec3& from);
  bool AttackChests(const engine::Vec3& top, const engine::Vec3& bottom, float r,
                    const engine::Vec3& from);
  void AttackBreakables(const engine::Vec3& top, const engine::Vec3& bottom, float r,
                        const engine::Vec3& from);
  void Hit(bool vibrate);

  engine::Ref<Player> player;
  engine::Ref<engine::CapsuleCollider> capsule;
};
