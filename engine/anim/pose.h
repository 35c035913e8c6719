#pragma once
// The humanoid skeleton every character shares, and poses over it.
//
// The rig faces +z in its own space, +y up, +x to its right. Every bone's rest rotation is
// the identity, so a clip's rotation of a bone is also its rotation away from rest: limbs
// hang along -y, the spine and head stack along +y. Swinging a hanging limb forward is a
// negative rotation about x; leaning the spine forward is a positive one.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

enum class Bone : uint8_t {
  Hips,
  Spine,
  Spine2,
  Spine2IK,  // never animated: aiming code turns the upper body with it
  Neck,
  Head,
  HeadEnd,  // in front of the eyes: the end of the head's look chain
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  RightFinger,
  WeaponSlot,  // grip of the held weapon, under the right hand
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  Count
};

inline constexpr int kBoneCount = static_cast<int>(Bone::Count);
inline constexpr int BoneIndex(Bone b) { return static_cast<int>(b); }

using BoneMask = uint32_t;
static_assert(kBoneCount <= 32, "BoneMask holds one bit per bone");
inline constexpr BoneMask BoneBit(Bone b) { return 1u << BoneIndex(b); }
inline constexpr BoneMask kAllBones = (1u << kBoneCount) - 1u;

// Parent of each bone (-1 for the hips, whose parent is the rig object). Parents come
// before their children in the enumeration, so one forward pass computes world poses.
int BoneParent(Bone b);
inline int BoneParent(int i) { return BoneParent(static_cast<Bone>(i)); }
// The scene-object name of each bone: "Hips", "Spine2", "Spine2IK", "RightFinger", ...
std::string_view BoneName(Bone b);
// Bone by name; false when no bone has that name.
bool BoneFromName(std::string_view name, Bone* out);
// A bone and everything under it.
BoneMask BoneSubtree(Bone b);
// What the upper-body layer owns: the chest and everything above it, both arms included.
BoneMask UpperBodyMask();

struct BonePose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
};

// Local poses of every bone, relative to its parent.
struct Pose {
  std::array<BonePose, kBoneCount> bones{};
  BonePose& operator[](Bone b) { return bones[static_cast<size_t>(b)]; }
  const BonePose& operator[](Bone b) const { return bones[static_cast<size_t>(b)]; }
};

// Rotation of the shorter arc; q and -q are the same rotation.
Quat NlerpShortest(const Quat& a, const Quat& b, float t);
// into = into blended towards `other` by t (0 keeps into), for the bones in `mask`.
void BlendPose(Pose& into, const Pose& other, float t, BoneMask mask = kAllBones);

// Rig-space (relative to the rig object) pose of every bone, from local poses.
struct RigSpacePose {
  std::array<Vec3, kBoneCount> position{};
  std::array<Quat, kBoneCount> rotation{};
};
void ToRigSpace(const Pose& local, RigSpacePose& out);

}  // namespace engine
