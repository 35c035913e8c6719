/*
 * Pins the conventions of the rotation and rounding helpers: angles are in degrees, a yaw of 90
 * turns forward to right, and a pitch of -90 turns it up.
 */
#include "engine/core/math.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Math, EulerRoundTripsAndMatchesAxisConventions) {
  EXPECT_NEAR(glm::length(Euler(0, 90, 0) * Forward() - Right()), 0, 1e-5);
  EXPECT_NEAR(glm::length(Euler(-90, 0, 0) * Forward() - Up()), 0, 1e-5);
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 5, 100), Vec3(45, 270, 0)}) {
    Vec3 back = EulerAngles(Euler(e));
    Quat a = Euler(e), b = Euler(back);
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_GT(std::fabs(glm::dot(a, b)), 0.9999f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Math, LookRotationAndSignedAngle) {
  Quat q = LookRotation(Vec3(1, 0, 0));
  EXPECT_NEAR(glm::length(q * Forward() - Vec3(1, 0, 0)), 0, 1e-5);
  EXPECT_NEAR(glm::length(q * Up() - Up()), 0, 1e-5);
  EXPECT_NEAR(SignedAngle(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)), 90, 1e-3);
  EXPECT_NEAR(SignedAngle(Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)), -90, 1e-3);
  EXPECT_EQ(Sign(0.0f), 1.0f);
  // Halves round to the even neighbour: 12.5 to 12, 13.5 to 14.
  EXPECT_EQ(RoundToInt(12.5f), 12);
  EXPECT_EQ(RoundToInt(13.5f), 14);
}
