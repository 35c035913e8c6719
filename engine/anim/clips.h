#pragma once
// The procedural clips of the characters. There are no artist's clips: each is a handful
// of key poses (see motion.h) shaped for a side view, where what reads is the silhouette
// in the plane of the screen.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/motion.h"

namespace engine::Clips {

using ClipRef = std::shared_ptr<const PoseClip>;

// The ninja (player and enemy).
ClipRef Idle();         // ready stance, breathing
ClipRef Run();          // sprint cycle
ClipRef JumpStart();    // crouch and spring
ClipRef Fly();          // airborne, sword trailing
ClipRef Somersault();   // a forward flip
ClipRef Landing();      // absorb and rise to the stance
ClipRef WallLanding();  // feet and hands on the wall ahead, holding
ClipRef Slide();        // low slide along the floor
ClipRef Attack();       // upper-body sword slash (for the upper-body layer)

// Soldiers, robots and bosses.
ClipRef EnemyIdle();   // relaxed, weapon held low
ClipRef EnemyAim();    // weapon at the shoulder, staggered stance
ClipRef EnemyRun();    // running with the weapon
ClipRef GetUpBack();   // from lying face up to the aiming stance
ClipRef GetUpFront();  // from lying face down to the aiming stance
ClipRef Hover();       // the flying soldier's dangling hover

// Every clip above, for key-pose sheets and checks.
std::vector<ClipRef> All();
// By name ("Idle", "Run", ...); null when unknown.
ClipRef Find(std::string_view name);

}  // namespace engine::Clips
