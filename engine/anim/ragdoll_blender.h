#pragma once
// Blends a character from its ragdoll pose back into animation: the get-up of a knocked-
// down enemy. While the ragdoll is physical the blender remembers where its bones lie;
// a blend turns the bodies kinematic again, plays a get-up state (chosen by whether the
// figure lies face up or face down) and moves every bone from the remembered pose to the
// animated one over `blendTime`, then reports that it is done.

#include <array>
#include <string>

#include "engine/anim/animation_module.h"
#include "engine/anim/pose.h"
#include "engine/core/signal.h"

namespace engine {

class Animator;
class Ragdoll;
class Rig;

class RagdollBlender : public AnimationPostProcess {
 public:
  RagdollBlender() : AnimationPostProcess(kBlend) {}

  float blendTime = 0.4f;
  std::string getUpFaceUp = "GetUpBack";
  std::string getUpFaceDown = "GetUpFront";

  // Starts the get-up: plays the state for the way the figure lies (when the animator has
  // it) and blends into it. The animator is enabled if it was not.
  void StartGetUp();
  // Blends into whatever the animator plays (or into `state` when given).
  void StartBlend(const std::string& state = {});
  bool isBlending() const { return blending_; }
  // Whether the remembered pose lies face up (chest towards the sky).
  bool LiesFaceUp() const;

  Signal<> BlendComplete;

  void PostAnimate() override;

 protected:
  void OnEnabled() override;

 private:
  void Remember();
  void RestoreRemembered();
  Rig* rig() const;
  Ragdoll* ragdoll() const;
  Animator* animator() const;

  std::array<Vec3, kBoneCount> position_{};
  std::array<Quat, kBoneCount> rotation_{};
  bool remembered_ = false;
  bool blending_ = false;
  float elapsed_ = 0;
};

}  // namespace engine
