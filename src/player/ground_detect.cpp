/*
 * Overlap-tests a capsule from the probe point down to kDepth below it, widened by the radius.
 */
#include "src/player/ground_detect.h"

#include "engine/physics/physics_world.h"

bool GroundDetect::CheckDetect() const {
  engine::Vec3 p = point ? point->transform().position() : transform().position();
  return engine::Physics::CheckCapsule(p, p - engine::Vec3(0, kDepth, 0), radius, mask);
}
