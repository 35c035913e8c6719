#pragma once
// The player's calls into subsystems that are built beside it: the enemy registry and its
// enemies, and the sound and vibration service. Each subsystem connects its slots when its
// single instance is created, bound to that instance; an empty slot is skipped (a reading
// slot answers empty, null or zero), so the ninja plays on without any of them.
// Enemies are passed as the enemy's own component.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

#include "src/game/flow_hooks.h"

namespace engine {
class Component;
class SceneObject;
}  // namespace engine
class Player;
namespace Skins {
class ISkinService;
}

struct PlayerHooks {
  struct Enemies {
    // Every registered enemy, in registration order.
    Hook<std::vector<engine::Ref<engine::Component>>()> GetArray;
    // The enemy carried by an object (a hit of a line test), or null.
    Hook<engine::Component*(engine::SceneObject&)> EnemyOf;
    // World bounds of the enemy's collider.
    Hook<engine::Bounds(engine::Component&)> ColliderBounds;
    Hook<void(engine::Component&, int damage)> TakeDamage;
    // An impulse on the enemy's ragdoll.
    Hook<void(engine::Component&, const engine::Vec3& force)> AddRagdollForce;
    Hook<void(engine::Component&)> StartMove;
    Hook<void(engine::Component&)> StopMove;
    // Adds (true) or removes (false) Player::OnJumpEnemyDie on the enemy's death
    // notification; a removal takes away the last such subscription.
    Hook<void(engine::Component&, Player&, bool subscribe)> SubscribeDeath;
    // The enemy's get-up animation has ended.
    Hook<void(engine::Component&)> GotUp;
  } enemies;

  struct Audio {
    Hook<void()> PlayPlayerJumpSound;
    Hook<void()> PlayPlayerAttackSound;
    // Pitch of the sound source that follows slow motion: normal, or the slow pitch.
    Hook<void(bool normal)> SetSlowMotionPitch;
    Hook<void(int milliseconds)> Vibrate;
    // The enemies' warning at half charge, and their shots.
    Hook<void()> PlayEnemyPreAttackSound;
    Hook<void()> PlayEnemyAttackSound;
  } audio;

  struct SkinHooks {
    // The owned and worn skins; the player dresses in the worn ones before its first frame.
    Hook<Skins::ISkinService*()> SkinService;
  } skins;
};

// The game's one set of player hooks.
PlayerHooks& ThePlayerHooks();
// Empties every slot (between tests).
void ResetPlayerHooks();
