/*
 * Computes joint rotations and positions from plain vectors, keeping no state between calls. The
 * two-bone solve first bends the chain to the right length and then swings it at the target with
 * RotationBetween, while the chain solve works on joint positions alone.
 */
#include "engine/anim/ik_math.h"

#include <cmath>

namespace engine {

Quat RotationBetween(const Vec3& from, const Vec3& to) {
  Vec3 a = Normalized(from), b = Normalized(to);
  if (SqrMagnitude(a) == 0 || SqrMagnitude(b) == 0) return Identity();
  float d = glm::dot(a, b);
  if (d > 0.999999f) return Identity();
  if (d < -0.999999f) {
    // Opposite directions have a zero cross product, so any perpendicular will do as the axis. The
    // second try covers a direction along x.
    Vec3 axis = glm::cross(Vec3(1, 0, 0), a);
    if (SqrMagnitude(axis) < 1e-8f) axis = glm::cross(Vec3(0, 1, 0), a);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  Vec3 c = glm::cross(a, b);
  // Normalising (1 + cos, cross) gives the half-angle quaternion without trigonometry: at 90
  // degrees w is 1 / 1.414 = 0.707, the cosine of 45.
  return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

TwoBoneResult SolveTwoBone(const Vec3& a, const Vec3& b, const Vec3& c, const Quat& aRot,
                           const Quat& bRot, const Vec3& t, const Vec3& bendHint) {
  constexpr float eps = 1e-4f;
  float lab = Distance(a, b), lcb = Distance(b, c);
  if (lab < eps || lcb < eps) return {aRot, bRot};
  // The limits keep the division by lat below from reaching zero and hold the limb just short of
  // fully straight.
  float lat = std::clamp(Distance(a, t), eps, lab + lcb - eps);

  // Bend the middle joint until root-to-end has the target's distance, in the chain's plane.
  Vec3 ac = c - a, ab = b - a, ba = a - b, bc = c - b;
  Vec3 axis = glm::cross(ac, ab);
  if (SqrMagnitude(axis) < 1e-8f) axis = glm::cross(ac, bendHint);
  if (SqrMagnitude(axis) < 1e-8f) axis = glm::cross(ac, Vec3(0, 0, 1));
  if (SqrMagnitude(axis) < 1e-8f) axis = Vec3(1, 0, 0);
  axis = glm::normalize(axis);
  auto angle = [](const Vec3& u, const Vec3& v) {
    return std::acos(std::clamp(glm::dot(Normalized(u), Normalized(v)), -1.0f, 1.0f));
  };
  float acab0 = angle(ac, ab);
  float babc0 = angle(ba, bc);
  // Law of cosines. With both bones 1 long and the target 1.414 away, the root angle becomes 45
  // degrees and the middle one 90.
  float acab1 =
      std::acos(std::clamp((lcb * lcb - lab * lab - lat * lat) / (-2 * lab * lat), -1.0f, 1.0f));
  float babc1 =
      std::acos(std::clamp((lat * lat - lab * lab - lcb * lcb) / (-2 * lab * lcb), -1.0f, 1.0f));
  Quat r0 = glm::angleAxis(acab1 - acab0, axis);
  Quat r1 = glm::angleAxis(babc1 - babc0, axis);
  Quat newA = r0 * aRot;
  Quat newB = r1 * r0 * bRot;  // the mid bone turns with its parent, then bends

  // Swing the whole chain so the end points at the target.
  Vec3 newMid = a + r0 * ab;
  Vec3 newEnd = newMid + (r1 * r0) * bc;
  Quat swing = RotationBetween(newEnd - a, t - a);
  return {glm::normalize(swing * newA), glm::normalize(swing * newB)};
}

float SolveFabrik(std::vector<Vec3>& p, const Vec3& target, int iterations, float tolerance) {
  size_t n = p.size();
  if (n < 2) return n ? Distance(p[0], target) : 0.0f;
  std::vector<float> len(n - 1);
  float total = 0;
  for (size_t i = 0; i + 1 < n; ++i) total += len[i] = Distance(p[i], p[i + 1]);
  Vec3 root = p[0];
  if (Distance(root, target) >= total) {
    // Out of reach: stretch straight towards the target.
    Vec3 dir = Normalized(target - root);
    for (size_t i = 0; i + 1 < n; ++i) p[i + 1] = p[i] + dir * len[i];
    return Distance(p[n - 1], target);
  }
  for (int it = 0; it < iterations && Distance(p[n - 1], target) > tolerance; ++it) {
    // The backward pass pins the end on the target and lets the root drift; the forward pass puts
    // the root back and lets the end drift. Both restore the bone lengths as they go.
    p[n - 1] = target;
    for (size_t i = n - 1; i-- > 0;) {
      Vec3 d = Normalized(p[i] - p[i + 1]);
      if (SqrMagnitude(d) == 0) d = Vec3(0, -1, 0);
      p[i] = p[i + 1] + d * len[i];
    }
    p[0] = root;
    for (size_t i = 0; i + 1 < n; ++i) {
      Vec3 d = Normalized(p[i + 1] - p[i]);
      if (SqrMagnitude(d) == 0) d = Vec3(0, 1, 0);
      p[i + 1] = p[i] + d * len[i];
    }
  }
  return Distance(p[n - 1], target);
}

}  // namespace engine
