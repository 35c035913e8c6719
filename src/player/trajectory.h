#pragma once
// The ballistic path of a leap, integrated the way the physics steps the body.

#include <vector>

#include "engine/core/math.h"

class Trajectory {
 public:
  // `count` points starting at the origin, `timeDist` seconds apart, for a launch at speed
  // `force` along `dir` under the physics world's current gravity.
  static std::vector<engine::Vec3> CreateTrajectory(int count, float timeDist, float force,
                                                    const engine::Vec3& dir);
  // The same under the given gravity.
  static std::vector<engine::Vec3> CreateTrajectory(int count, float timeDist, float force,
                                                    const engine::Vec3& dir,
                                                    const engine::Vec3& gravity);
};
