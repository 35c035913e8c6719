#pragma once
// Runs animation once per frame, after the Update pass and before routines resume:
//   1. every enabled animator, in the order they were enabled, evaluates and poses its rig
//   2. post-animation steps (AnimationPostProcess) in their order: ragdoll blending first,
//      then IK chains and aim constraints, each in the order they were enabled
// Install it once per runtime (the test fixture and the game do).

#include <vector>

#include "engine/core/object.h"
#include "engine/platform/runtime.h"
#include "engine/scene/component.h"

namespace engine {

class Animator;

// A component that adjusts bones after the animators have posed them.
class AnimationPostProcess : public Component {
 public:
  enum Order { kBlend = 0, kSolve = 1, kOrderCount = 2 };
  explicit AnimationPostProcess(Order order) : order_(order) {}
  Order order() const { return order_; }
  virtual void PostAnimate() = 0;

  void OnEnable() final;
  void OnDisable() final;

 protected:
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}

 private:
  Order order_;
};

class AnimationModule : public Module {
 public:
  void AfterUpdate() override { Run(); }
  // One animation pass (the module's frame step; tests and tools may call it directly).
  static void Run();

  static void Register(Animator* a);
  static void Unregister(Animator* a);
  static void Register(AnimationPostProcess* p);
  static void Unregister(AnimationPostProcess* p);
  static size_t animatorCount();
};

// Adds the module to the runtime unless it is already there.
AnimationModule* InstallAnimation(Runtime& runtime);

}  // namespace engine
