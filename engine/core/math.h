#pragma once
// Vectors, rotations and the small numeric helpers the game uses.
// Conventions match the modelled runtime numerically: +x right, +y up, +z forward (into
// the screen for the side-view camera); Euler angles in degrees applied z, then x, then y.
// Quaternion maths does not depend on handedness; only the camera projection does.

#define GLM_FORCE_DEPTH_ZERO_TO_ONE_DISABLED
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
  static Color FromHex(unsigned rgb, float alpha = 1.0f) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
  }
  Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// An axis-aligned box in world space (collider and renderer bounds).
struct Bounds {
  Vec3 center{0};
  Vec3 extents{0};  // half the size

  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  bool Contains(const Vec3& p) const {
    Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
  }
  bool Intersects(const Bounds& o) const {
    Vec3 d = glm::abs(center - o.center), e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
  }
  static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) {
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  }
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline Vec3 Forward() { return {0, 0, 1}; }
inline Vec3 Right() { return {1, 0, 0}; }
inline Vec3 Up() { return {0, 1, 0}; }

inline Quat Identity() { return Quat(1, 0, 0, 0); }

// Rotation from Euler degrees: z first, then x, then y.
inline Quat Euler(float x, float y, float z) {
  Quat qx = glm::angleAxis(x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}
inline Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }
inline Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

// Euler degrees (each in [0, 360)) of a rotation, inverse of Euler().
Vec3 EulerAngles(const Quat& q);

// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

// Sign that counts zero as positive.
inline float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Color Lerp(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
inline float InverseLerp(float a, float b, float v) {
  return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline float MoveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + Sign(target - cur) * maxDelta;
}
Vec3 MoveTowards(const Vec3& cur, const Vec3& target, float maxDelta);
inline float Magnitude(const Vec3& v) { return glm::length(v); }
inline float SqrMagnitude(const Vec3& v) { return glm::dot(v, v); }
inline float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
// Unit vector, or zero for a (near) zero vector.
inline Vec3 Normalized(const Vec3& v) {
  float m = glm::length(v);
  return m > 1e-5f ? v / m : Vec3(0);
}
inline Vec2 Normalized(const Vec2& v) {
  float m = glm::length(v);
  return m > 1e-5f ? v / m : Vec2(0);
}
// Unsigned angle in degrees between two vectors.
float Angle(const Vec3& a, const Vec3& b);
// Signed angle in degrees from a to b around axis.
float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// Rounds to the nearest integer, halves to even.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace engine
