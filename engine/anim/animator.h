#pragma once
// The animation state machine of one character (or of any object with animated channels).
//
// Once per frame, after the Update pass (see AnimationModule), each layer advances its
// states, takes at most one transition, calls the behaviours of its states, and samples its
// motions; the layers are combined by weight and mask, the IK pass runs, and the pose is
// written onto the rig's bones. Triggers stay set until a transition consumes them.
//
// Behaviour hooks, per layer and frame: a state entered this frame gets OnStateEnter and
// no OnStateUpdate; states that stay active get OnStateUpdate; a state gets OnStateExit
// when a transition out of it completes (at once for a zero-length transition, before the
// destination's OnStateEnter; at the end of the cross-fade otherwise, the destination
// having entered when it began). Disabling the animator calls no exit hooks; enabling it
// again starts over from the entry states with default parameters and layer weights.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/motion.h"
#include "engine/anim/pose.h"
#include "engine/scene/component.h"

namespace engine {

class Animator;
class Rig;

struct AnimatorStateInfo {
  const std::string* name = nullptr;  // null when the layer has no state
  int shortNameHash = 0;
  int tagHash = 0;
  float normalizedTime = 0;  // keeps growing past 1 (whole loops played + fraction)
  float length = 0;          // seconds of one pass at the state's speed
  float speed = 1;
  bool loop = false;
  bool IsName(std::string_view n) const { return name && *name == n; }
  bool IsTag(std::string_view t) const { return tagHash == AnimHash(t); }
};

// Attached to states through the controller; each animator gets its own instances.
class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
  virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
  virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
  // During the IK pass, for the active states of layers with an IK pass.
  virtual void OnStateIK(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
};

// Mix into a component on the animator's object to take part in the IK pass: inside
// OnAnimatorIK it sets goals with SetIKPosition / SetIKPositionWeight and friends.
class AnimatorIKHandler {
 public:
  virtual ~AnimatorIKHandler() = default;
  virtual void OnAnimatorIK(int layerIndex) = 0;
};

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Component {
 public:
  static int StringToHash(std::string_view name) { return AnimHash(name); }

  // Throws std::invalid_argument listing every fault of a broken controller.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  // Parameters by name or by id (StringToHash). Unknown names and wrong types are logged
  // once per animator and otherwise ignored.
  void SetTrigger(std::string_view name);
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int id);
  void SetBool(std::string_view name, bool v);
  void SetBool(int id, bool v);
  bool GetBool(std::string_view name) const;
  bool GetBool(int id) const;
  void SetInteger(std::string_view name, int v);
  void SetInteger(int id, int v);
  int GetInteger(std::string_view name) const;
  int GetInteger(int id) const;
  void SetFloat(std::string_view name, float v);
  void SetFloat(int id, float v);
  float GetFloat(std::string_view name) const;
  float GetFloat(int id) const;
  // Whether a trigger is set and waiting for a transition.
  bool IsTriggerSet(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // Jumps to a state at the next evaluation (layer -1: the first layer that has it).
  void Play(std::string_view state, int layer = -1, float normalizedTime = 0);
  // As Play, cross-fading over `seconds`.
  void CrossFade(std::string_view state, float seconds, int layer = -1, float normalizedTime = 0);

  int layerCount() const { return static_cast<int>(layers_.size()); }
  int GetLayerIndex(std::string_view name) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  bool HasState(int layer, std::string_view name) const;

  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  // IK goals, honoured in the IK pass of the frame they are set in (weights go back to 0
  // before every pass). Positions and rotations are in world space.
  void SetIKPosition(AvatarIKGoal goal, const Vec3& position);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotation(AvatarIKGoal goal, const Quat& rotation);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  // The goal bone's world position in this frame's pose before IK (inside the IK pass).
  Vec3 GetIKPosition(AvatarIKGoal goal) const;
  void SetLookAtPosition(const Vec3& position);
  void SetLookAtWeight(float weight);

  template <class T>
  T* GetBehaviour() const {
    for (const auto& layer : behaviours_)
      for (const auto& state : layer)
        for (const auto& b : state)
          if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }

  // Named float channels of curve motions call `fn` with their blended value each frame.
  void BindChannel(std::string_view name, std::function<void(float)> fn);

  // The rig the animator poses: on its own object or below it.
  Rig* rig() const;
  Transform* GetBoneTransform(Bone b) const;

  // Advances by `dt` seconds (before speed) and poses the rig. The animation module calls
  // it once per frame for every enabled animator.
  void Evaluate(float dt);
  // The frame's delta time for this animator's update mode.
  float FrameDelta() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Param {
    int id;
    AnimatorParameterType type;
    float f;
    int i;
    bool b;
  };
  struct Cond {
    int param;  // index into params_
    ConditionMode mode;
    float threshold;
  };
  struct Trans {
    int from;  // -1: any state
    int to;
    std::vector<Cond> conds;
    bool hasExitTime;
    float exitTime;
    float duration;
    float offset;
    bool toSelf;
  };
  struct StateRun {
    int state = -1;
    float time = 0;  // seconds into the motion (speed applied)
  };
  struct Goal {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float positionWeight = 0;
    float rotationWeight = 0;
  };
  struct LayerRun {
    std::vector<Trans> transitions;
    int entry = 0;
    float weight = 1;
    StateRun cur, next;
    bool inTransition = false;
    float elapsed = 0, duration = 0;
    bool frozen = false;  // the fade's source is the pose captured when it was interrupted
    AnimSample frozenSample;
    std::array<float, kBoneCount> frozenWeight{};
    AnimSample out;
    std::array<float, kBoneCount> boneWeight{};
    bool needsEnter = true;
    int enteredThisFrame = -1;
    int pendingState = -1;
    float pendingTime = 0, pendingFade = 0;
  };

  void Reset();
  const AnimatorState& StateDef(int layer, int state) const;
  AnimatorStateInfo Info(int layer, const StateRun& run) const;
  float NormalizedTime(int layer, const StateRun& run) const;
  float MotionLength(int layer, int state) const;
  // Null (after one warning per parameter) when there is no such parameter of that type.
  Param* FindParam(int id, AnimatorParameterType type, std::string_view name) const;

  // Each returns false when the animator was disabled or destroyed by a hook.
  bool Alive() const;
  bool Enter(int layer, int state);
  bool Exit(int layer, int state);
  bool StepLayer(int layer, float dt);
  bool StartTransition(int layer, const Trans& t);
  bool ConditionsHold(const Trans& t) const;
  bool ExitTimeReached(int layer, const Trans& t, float prevNorm, float norm) const;
  void SampleLayer(int layer);
  void SampleState(int layer, const StateRun& run, AnimSample& out) const;
  void RunIKPass(Pose& pose);
  void WriteChannels();

  std::shared_ptr<const AnimatorController> controller_;
  mutable std::vector<Param> params_;
  std::vector<LayerRun> layers_;
  std::vector<std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>>> behaviours_;
  std::array<Goal, 4> goals_{};
  Vec3 lookAt_{0};
  float lookAtWeight_ = 0;
  bool inIKPass_ = false;
  BoneMask ikLastFrame_ = 0;
  BoneMask animatedMask_ = 0;  // bones posed by any state's motion
  std::array<Vec3, 4> goalPositionsBeforeIK_{};
  std::vector<std::pair<int, std::function<void(float)>>> channelBindings_;
  mutable std::vector<int> warned_;
  Pose restFallback_;
  Pose final_;
  std::shared_ptr<const AnimatorController> pendingController_;
  std::array<std::pair<int, float>, AnimSample::kMaxChannels> finalChannels_{};
  int finalChannelCount_ = 0;
  uint64_t generation_ = 0;  // bumped by every reset; hooks that reset abort the evaluation
  uint64_t evalGeneration_ = 0;
  bool evaluating_ = false;
};

}  // namespace engine
