/*
 * Builds the path by stepping velocity and position from the origin.
 */
#include "src/player/trajectory.h"

#include "engine/physics/physics_world.h"

using engine::Vec3;

std::vector<Vec3> Trajectory::CreateTrajectory(int count, float timeDist, float force,
                                               const Vec3& dir) {
  return CreateTrajectory(count, timeDist, force, dir, engine::Physics::gravity());
}

std::vector<Vec3> Trajectory::CreateTrajectory(int count, float timeDist, float force,
                                               const Vec3& dir, const Vec3& gravity) {
  std::vector<Vec3> points(static_cast<size_t>(count > 0 ? count : 0), Vec3(0));
  Vec3 u = dir * force;
  for (size_t i = 1; i < points.size(); ++i) {
    // Velocity changes before position: launched straight up at 10 with gravity -10 and a step of
    // 0.1, the first point after the origin is at 0.9, not 1.
    u += gravity * timeDist;
    points[i] = points[i - 1] + u * timeDist;
  }
  return points;
}
