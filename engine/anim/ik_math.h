#pragma once
// The inverse-kinematics arithmetic, free of scene objects so it can be tested and reused:
// the analytic two-bone solve used for limbs and FABRIK for chains of any length.

#include <vector>

#include "engine/core/math.h"

namespace engine {

// The shortest rotation taking direction `from` onto direction `to` (identity for zero
// vectors; a half turn about some perpendicular for opposite ones).
Quat RotationBetween(const Vec3& from, const Vec3& to);

// Two-bone chain root → mid → end, given as positions and global rotations of the root and
// mid bones. Returns the new global rotations of root and mid so that the end reaches
// `target` (or points at it, stretched, when out of reach). `bendHint` is the direction the
// mid joint should bend towards when the chain is straight or the plane is ambiguous.
struct TwoBoneResult {
  Quat rootRotation;
  Quat midRotation;
};
TwoBoneResult SolveTwoBone(const Vec3& root, const Vec3& mid, const Vec3& end,
                           const Quat& rootRotation, const Quat& midRotation, const Vec3& target,
                           const Vec3& bendHint);

// FABRIK over joint positions (root first). The root stays fixed; bone lengths are kept.
// Returns the distance from the end joint to the target after solving.
float SolveFabrik(std::vector<Vec3>& joints, const Vec3& target, int iterations = 10,
                  float tolerance = 1e-3f);

}  // namespace engine
