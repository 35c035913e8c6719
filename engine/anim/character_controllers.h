#pragma once
// The authored state machines of the characters. Each call returns a fresh controller, so
// the game can attach its behaviours to the named states before handing it to animators:
//
//   auto hero = Controllers::Hero();
//   hero->AddBehaviour<FlyBehaviour>(0, "Fly");
//   hero->AddBehaviour<PlayerAttackBehaviour>(Controllers::kAttackLayer, "Attack");
//
// Parameter names are shared with the game code that sets them.

#include <memory>

#include "engine/anim/animator_controller.h"

namespace engine::Controllers {

// The upper-body layer of the ninjas; its weight starts at 0 (the attack's state raises it).
inline constexpr int kAttackLayer = 1;

// The player's ninja. Triggers "JumpT", "Fly", "SaltoFly", "Run", "Stay", "Slide",
// "LandingWall", "Attack"; bools "Landing" (a flight ends: with "IsGrounded" on the floor,
// without it on a wall) and "IsGrounded". States "Idle" (entry), "Run", "JumpStart", "Fly",
// "Salto", "Landing", "LandingWall", "Slide"; layer 1 "Empty" (entry), "Attack".
std::shared_ptr<AnimatorController> Hero();

// The enemy ninja: as the hero, but "Landing" is a trigger that ends a flight on a floor
// and "LandingWall" one that ends it on a wall. The base layer has an IK pass for the
// throwing hand.
std::shared_ptr<AnimatorController> EnemyNinja();

// Soldiers, armoured soldiers, robots and bosses. Triggers "Run", "Idle". States "Aim"
// (entry), "Idle" (relaxed; back to "Aim" after a while), "Run", "GetUpBack",
// "GetUpFront" (played by the ragdoll blender; they end in "Aim").
std::shared_ptr<AnimatorController> Soldier();

// The flying soldier: "Hover" only (the triggers "Run" and "Idle" exist and do nothing).
std::shared_ptr<AnimatorController> FlyingSoldier();

}  // namespace engine::Controllers
