/*
 * A fixed table gives each bone a name and a parent index, and the other functions here walk that
 * table by index. Names resolve to bones by a linear search, masks grow downwards through parent
 * links, and local poses chain into rig space. The subtree and rig-space passes run once from low
 * to high index, so they depend on a parent having a smaller index than its child. Blending works
 * on local poses, one bone at a time.
 */
#include "engine/anim/pose.h"

namespace engine {
namespace {

struct BoneInfo {
  std::string_view name;
  int parent;
};

constexpr std::array<BoneInfo, kBoneCount> kBones{{
    {"Hips", -1},
    {"Spine", BoneIndex(Bone::Hips)},
    {"Spine2", BoneIndex(Bone::Spine)},
    {"Spine2IK", BoneIndex(Bone::Spine2)},
    {"Neck", BoneIndex(Bone::Spine2IK)},
    {"Head", BoneIndex(Bone::Neck)},
    {"HeadEnd", BoneIndex(Bone::Head)},
    {"LeftUpperArm", BoneIndex(Bone::Spine2IK)},
    {"LeftLowerArm", BoneIndex(Bone::LeftUpperArm)},
    {"LeftHand", BoneIndex(Bone::LeftLowerArm)},
    {"RightUpperArm", BoneIndex(Bone::Spine2IK)},
    {"RightLowerArm", BoneIndex(Bone::RightUpperArm)},
    {"RightHand", BoneIndex(Bone::RightLowerArm)},
    {"RightFinger", BoneIndex(Bone::RightHand)},
    {"WeaponSlot", BoneIndex(Bone::RightHand)},
    {"LeftUpperLeg", BoneIndex(Bone::Hips)},
    {"LeftLowerLeg", BoneIndex(Bone::LeftUpperLeg)},
    {"LeftFoot", BoneIndex(Bone::LeftLowerLeg)},
    {"RightUpperLeg", BoneIndex(Bone::Hips)},
    {"RightLowerLeg", BoneIndex(Bone::RightUpperLeg)},
    {"RightFoot", BoneIndex(Bone::RightLowerLeg)},
}};

constexpr bool ParentsComeFirst() {
  for (int i = 0; i < kBoneCount; ++i)
    if (kBones[static_cast<size_t>(i)].parent >= i) return false;
  return true;
}
// A bone inserted ahead of its parent stops the build here, because the single forward passes
// below would read a parent that has not been computed yet.
static_assert(ParentsComeFirst());

}  // namespace

int BoneParent(Bone b) { return kBones[static_cast<size_t>(b)].parent; }

std::string_view BoneName(Bone b) { return kBones[static_cast<size_t>(b)].name; }

// The match is exact and case-sensitive. On failure `*out` keeps its old value, so callers must
// check the result.
bool BoneFromName(std::string_view name, Bone* out) {
  for (int i = 0; i < kBoneCount; ++i) {
    if (kBones[static_cast<size_t>(i)].name == name) {
      *out = static_cast<Bone>(i);
      return true;
    }
  }
  return false;
}

// The mask doubles as the visited set: a bone joins when its parent's bit is already in. For
// RightHand (12), RightFinger (13) and WeaponSlot (14) join, while LeftUpperLeg (15) hangs from
// bit 0 and stays out.
BoneMask BoneSubtree(Bone b) {
  BoneMask m = BoneBit(b);
  for (int i = BoneIndex(b) + 1; i < kBoneCount; ++i) {
    int p = kBones[static_cast<size_t>(i)].parent;
    if (p >= 0 && (m & (1u << p))) m |= 1u << i;
  }
  return m;
}

BoneMask UpperBodyMask() { return BoneSubtree(Bone::Spine2); }

Quat NlerpShortest(const Quat& a, const Quat& b, float t) {
  float d = glm::dot(a, b);
  // Without the flip, blending q with -q at t = 0.5 would give a zero quaternion, which cannot be
  // normalized, although both are the same rotation.
  Quat bb = d < 0 ? -b : b;
  Quat q(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
         a.z + (bb.z - a.z) * t);
  return glm::normalize(q);
}

void BlendPose(Pose& into, const Pose& other, float t, BoneMask mask) {
  if (t <= 0) return;
  // A full blend copies the bones exactly, with no rounding from the lerp or the normalize. Bones
  // outside the mask keep their pose in both paths.
  if (t >= 1) {
    for (int i = 0; i < kBoneCount; ++i)
      if (mask & (1u << i))
        into.bones[static_cast<size_t>(i)] = other.bones[static_cast<size_t>(i)];
    return;
  }
  for (int i = 0; i < kBoneCount; ++i) {
    if (!(mask & (1u << i))) continue;
    auto& a = into.bones[static_cast<size_t>(i)];
    const auto& b = other.bones[static_cast<size_t>(i)];
    a.position += (b.position - a.position) * t;
    a.rotation = NlerpShortest(a.rotation, b.rotation, t);
  }
}

void ToRigSpace(const Pose& local, RigSpacePose& out) {
  for (int i = 0; i < kBoneCount; ++i) {
    const auto& b = local.bones[static_cast<size_t>(i)];
    int p = kBones[static_cast<size_t>(i)].parent;
    if (p < 0) {
      out.position[static_cast<size_t>(i)] = b.position;
      out.rotation[static_cast<size_t>(i)] = b.rotation;
    } else {
      const Quat& pr = out.rotation[static_cast<size_t>(p)];
      // The parent's rotation turns the child's offset before it is added. With a parent at (0, 1,
      // 0) turned 90 degrees about z, an offset of (0, 1, 0) lands at (-1, 1, 0).
      out.position[static_cast<size_t>(i)] = out.position[static_cast<size_t>(p)] + pr * b.position;
      out.rotation[static_cast<size_t>(i)] = pr * b.rotation;
    }
  }
}

}  // namespace engine
