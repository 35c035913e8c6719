/*
 * Converts rotations to Euler degrees, builds them from look directions, and measures or limits
 * steps between vectors and rotations. Public angles are in degrees; radians stay inside.
 */
#include "engine/core/math.h"

namespace engine {

Vec3 EulerAngles(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  // Rotation matrix of q = Ry * Rx * Rz; read the angles back.
  glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]
  float sx = -m[2][1];
  // Rounding can push this just past 1, where asin gives NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near 90 degrees of pitch, y and z turn about the same axis, so y takes the whole turn.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float deg) {
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    // Tiny negative noise such as -0.0001 would otherwise read as almost 360.
    if (deg >= 359.9995f) deg = 0;
    return deg;
  };
  return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = Normalized(forward);
  if (SqrMagnitude(f) == 0) return Identity();
  Vec3 r = glm::cross(up, f);
  if (SqrMagnitude(r) < 1e-10f) {
    // forward parallel to up: pick any perpendicular right
    r = glm::cross(Vec3(1, 0, 0), f);
    if (SqrMagnitude(r) < 1e-10f) r = glm::cross(Vec3(0, 0, 1), f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns
  return glm::normalize(glm::quat_cast(m));
}

Vec3 MoveTowards(const Vec3& cur, const Vec3& target, float maxDelta) {
  Vec3 d = target - cur;
  float len = glm::length(d);
  // The zero check still matters when maxDelta is negative, as it prevents dividing by zero.
  if (len <= maxDelta || len == 0) return target;
  return cur + d / len * maxDelta;
}

float Angle(const Vec3& a, const Vec3& b) {
  float denom = std::sqrt(SqrMagnitude(a) * SqrMagnitude(b));
  if (denom < 1e-15f) return 0;
  return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
  float angle = Angle(a, b);
  float s = glm::dot(axis, glm::cross(a, b));
  return s < 0 ? -angle : angle;
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float d = glm::dot(glm::normalize(from), glm::normalize(to));
  // q and -q are the same rotation, hence the absolute value. A dot of 0.7071 is a half angle of
  // 45, so 90 degrees.
  float angle = std::acos(std::min(std::fabs(d), 1.0f)) * 2.0f * kRad2Deg;
  if (angle < 1e-4f) return to;
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace engine
