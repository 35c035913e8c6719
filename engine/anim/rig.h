#pragma once
// The character rig: one scene object per bone under the rig's object (the model root,
// which facing code turns), named as the game looks them up ("Hips", "Spine2",
// "Spine2IK", "RightFinger", "WeaponSlot", ...), and the look drawn on them.

#include <array>
#include <memory>

#include "engine/anim/character_look.h"
#include "engine/anim/pose.h"
#include "engine/core/signal.h"
#include "engine/scene/component.h"

namespace engine {

class Rig : public Component {
 public:
  // Creates the bone objects under this object (reusing children that already carry a
  // bone's name) and puts them in the look's rest pose. Call once, from the factory.
  void Build(std::shared_ptr<const CharacterLook> look);
  // Swaps the look (a skin): parts, colours and proportions; bones move to the new rest
  // offsets. Raises LookChanged.
  void SetLook(std::shared_ptr<const CharacterLook> look);
  const std::shared_ptr<const CharacterLook>& look() const { return look_; }
  bool built() const { return built_; }

  // The bone's object or transform; null when it was destroyed or the rig is not built.
  SceneObject* boneObject(Bone b) const;
  Transform* bone(Bone b) const;
  const Pose& restPose() const { return rest_; }

  // Writes local poses onto the bones in `mask`.
  void ApplyPose(const Pose& pose, BoneMask mask = kAllBones);
  // The bones' current local poses (rest values for bones that are gone).
  void ReadPose(Pose& out) const;
  // World matrices of every bone from their transforms, in one pass down the hierarchy.
  void BoneWorldMatrices(std::array<Mat4, kBoneCount>& out) const;

  Signal<> LookChanged;

 private:
  std::shared_ptr<const CharacterLook> look_;
  std::array<Handle, kBoneCount> bones_{};
  Pose rest_;
  bool built_ = false;
};

}  // namespace engine
