#pragma once
// The authored state machine an Animator runs: parameters, and layers of named states
// joined by transitions. A controller is shared by every animator that uses it; the
// runtime state (current states, parameter values, behaviour instances) lives in the
// Animator.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/motion.h"

namespace engine {

class StateMachineBehaviour;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// One test of a transition. Triggers and bools use If / IfNot; ints and floats compare
// with the threshold (floats only Greater / Less).
struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};
inline AnimatorCondition If(std::string p) { return {std::move(p), ConditionMode::If, 0}; }
inline AnimatorCondition IfNot(std::string p) { return {std::move(p), ConditionMode::IfNot, 0}; }
inline AnimatorCondition Greater(std::string p, float v) {
  return {std::move(p), ConditionMode::Greater, v};
}
inline AnimatorCondition Less(std::string p, float v) {
  return {std::move(p), ConditionMode::Less, v};
}
inline AnimatorCondition Equals(std::string p, int v) {
  return {std::move(p), ConditionMode::Equals, float(v)};
}
inline AnimatorCondition NotEqual(std::string p, int v) {
  return {std::move(p), ConditionMode::NotEqual, float(v)};
}

// A transition fires when all its conditions hold and, with an exit time, once the source
// state has played that far (normalised time; below 1 it is tested on every loop). The
// triggers it tests are consumed when it fires. Its duration is a cross-fade in seconds.
struct AnimatorTransition {
  std::string from;  // empty: from any state of the layer
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;
  float duration = 0.1f;
  float offset = 0;                  // normalised start time in the destination
  bool canTransitionToSelf = false;  // any-state transitions only
};

using BehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;

struct AnimatorState {
  std::string name;
  std::shared_ptr<const Motion> motion;  // null: an empty state (holds the pose, length 1 s)
  float speed = 1;
  std::string tag;
  std::vector<BehaviourFactory> behaviours;
};

enum class LayerBlending { Override, Additive };

struct AnimatorLayer {
  std::string name;
  float defaultWeight = 1;
  BoneMask mask = kAllBones;
  LayerBlending blending = LayerBlending::Override;
  bool ikPass = false;  // OnAnimatorIK is called for this layer
  std::string entry;    // the entry state; the first state when empty
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;  // in priority order; any-state ones first
};

class AnimatorController {
 public:
  explicit AnimatorController(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  AnimatorController& AddParameter(std::string name, AnimatorParameterType type);
  AnimatorController& AddTrigger(std::string name) {
    return AddParameter(std::move(name), AnimatorParameterType::Trigger);
  }
  AnimatorController& AddBool(std::string name, bool def = false);
  AnimatorController& AddInt(std::string name, int def = 0);
  AnimatorController& AddFloat(std::string name, float def = 0);

  AnimatorLayer& AddLayer(AnimatorLayer layer);
  AnimatorLayer& layer(int i) { return layers_.at(static_cast<size_t>(i)); }
  const std::vector<AnimatorLayer>& layers() const { return layers_; }
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  // -1 when absent.
  int LayerIndex(std::string_view name) const;
  AnimatorState* FindState(int layer, std::string_view name);

  // Attaches a behaviour to a state; every animator on this controller gets its own.
  template <class T, class... A>
  void AddBehaviour(int layerIndex, std::string_view state, A... args) {
    AttachBehaviour(layerIndex, state,
                    [=]() { return std::unique_ptr<StateMachineBehaviour>(new T(args...)); });
  }
  void AttachBehaviour(int layerIndex, std::string_view state, BehaviourFactory factory);

  // Every fault of the authored machine, each naming the controller, layer and item:
  // unknown states or parameters, a condition that does not fit its parameter's type,
  // duplicate names. Empty when the controller is sound.
  std::vector<std::string> Validate() const;

 private:
  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorLayer> layers_;
};

}  // namespace engine
