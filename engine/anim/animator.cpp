/*
 * Runs a layered animation state machine and turns its result into a pose for the rig. Evaluate is
 * the path of one frame: it steps each layer's states and transitions, samples and blends the
 * layers over the rest pose, lets IK bend limbs and head, then applies the pose and passes channel
 * values to bound functions. Callers steer it through parameters, triggers and CrossFade, which
 * only record values that the next step reads. State behaviours and handlers are called in the
 * middle of this and may reset, disable or destroy the animator, so the steps return false to
 * abandon the frame. A controller has to be set before parameters or states exist.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/anim/animation_module.h"
#include "engine/anim/ik_math.h"
#include "engine/anim/rig.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

const char* TypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

// A three-joint chain for the IK solver, with the direction its middle joint should bend towards.
struct Limb {
  Bone upper, lower, end;
  Vec3 bendHint;  // rig space: elbows bend back, knees forward
};
// A limb's index here is also its index in goals_ and goalPositionsBeforeIK_, which the public IK
// methods index with AvatarIKGoal. The order therefore has to match that enum.
constexpr std::array<Limb, 4> kLimbs{{
    {Bone::LeftUpperLeg, Bone::LeftLowerLeg, Bone::LeftFoot, {0, 0, 1}},
    {Bone::RightUpperLeg, Bone::RightLowerLeg, Bone::RightFoot, {0, 0, 1}},
    {Bone::LeftUpperArm, Bone::LeftLowerArm, Bone::LeftHand, {0, 0, -1}},
    {Bone::RightUpperArm, Bone::RightLowerArm, Bone::RightHand, {0, 0, -1}},
}};

size_t At(Bone b) { return static_cast<size_t>(b); }

}  // namespace

// ---- set-up -------------------------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  // Validation comes before any member changes, so a controller with errors throws with all its
  // messages, one per line, and the present one stays in use.
  if (controller) {
    auto errors = controller->Validate();
    if (!errors.empty()) {
      std::string all;
      for (const auto& e : errors) all += (all.empty() ? "" : "\n") + e;
      throw std::invalid_argument(all);
    }
  }
  // Rebuilding now would destroy the behaviour whose hook is making this call, along with the
  // layer data that the evaluation still refers to.
  if (evaluating_) {
    // A hook swapped the controller: take it after this evaluation.
    pendingController_ = std::move(controller);
    return;
  }
  controller_ = std::move(controller);
  params_.clear();
  layers_.clear();
  behaviours_.clear();
  animatedMask_ = 0;
  // Without a controller the animator has no parameters or layers, and Evaluate returns at once.
  if (!controller_) return;
  for (const auto& p : controller_->parameters())
    params_.push_back({AnimHash(p.name), p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
  const auto& defs = controller_->layers();
  // Both arrays run parallel to the controller: layers_[li] belongs to its layer li, and
  // behaviours_[li][si] to state si of that layer.
  layers_.resize(defs.size());
  behaviours_.resize(defs.size());
  for (size_t li = 0; li < defs.size(); ++li) {
    const AnimatorLayer& def = defs[li];
    LayerRun& L = layers_[li];
    auto stateIndex = [&](const std::string& name) {
      for (size_t i = 0; i < def.states.size(); ++i)
        if (def.states[i].name == name) return static_cast<int>(i);
      return -1;
    };
    // An empty entry name chooses the layer's first state.
    L.entry = def.entry.empty() ? 0 : stateIndex(def.entry);
    // Names are turned into indices once, here, so stepping a frame compares no strings. An empty
    // source name becomes -1, which StepLayer reads as "from any state".
    for (const auto& t : def.transitions) {
      Trans tr{.from = t.from.empty() ? -1 : stateIndex(t.from),
               .to = stateIndex(t.to),
               .conds = {},
               .hasExitTime = t.hasExitTime,
               .exitTime = t.exitTime,
               .duration = t.duration,
               .offset = t.offset,
               .toSelf = t.canTransitionToSelf};
      for (const auto& c : t.conditions) {
        int id = AnimHash(c.parameter);
        int pi = 0;
        for (size_t k = 0; k < params_.size(); ++k)
          if (params_[k].id == id) pi = static_cast<int>(k);
        // The condition keeps an index into params_, so that array must keep its order until the
        // next SetController.
        tr.conds.push_back({pi, c.mode, c.threshold});
      }
      L.transitions.push_back(std::move(tr));
    }
    // Collects the bones that some state could pose within its layer's mask. Evaluate writes all
    // of them, even when the current states pose fewer.
    for (const auto& st : def.states)
      if (st.motion) animatedMask_ |= st.motion->bones() & def.mask;
    behaviours_[li].resize(def.states.size());
    // Behaviours are made once per SetController. Reset leaves them alone, so whatever they
    // remember outlives a disable and enable.
    for (size_t si = 0; si < def.states.size(); ++si)
      for (const auto& make : def.states[si].behaviours) behaviours_[li][si].push_back(make());
  }
  Reset();
}

// Puts parameters, layer weights and states back to the controller's defaults. The raised
// generation makes Alive false for an evaluation in progress, so a hook that calls this ends that
// evaluation.
void Animator::Reset() {
  ++generation_;
  if (!controller_) return;
  for (size_t k = 0; k < params_.size(); ++k) {
    const auto& def = controller_->parameters()[k];
    params_[k].f = def.defaultFloat;
    params_[k].i = def.defaultInt;
    params_[k].b = def.defaultBool;
  }
  const auto& defs = controller_->layers();
  for (size_t li = 0; li < layers_.size(); ++li) {
    LayerRun& L = layers_[li];
    // The base layer has full weight whatever its definition says; the others start from their
    // default, held between 0 and 1.
    L.weight = li == 0 ? 1.0f : std::clamp(defs[li].defaultWeight, 0.0f, 1.0f);
    L.cur = {L.entry, 0};
    L.next = {};
    L.inTransition = false;
    L.frozen = false;
    L.elapsed = L.duration = 0;
    // The entry state's hooks wait for the next StepLayer and are not called from here.
    L.needsEnter = true;
    L.enteredThisFrame = -1;
    // A Play or CrossFade that has not been carried out yet is dropped.
    L.pendingState = -1;
    L.out = AnimSample{};
    L.boneWeight.fill(0);
  }
  for (auto& g : goals_) g = Goal{};
  lookAtWeight_ = 0;
}

// Enabling starts afresh: parameters, layer weights and state requests set while the animator was
// disabled are replaced by the defaults.
void Animator::OnEnable() {
  Reset();
  AnimationModule::Register(this);
}

void Animator::OnDisable() { AnimationModule::Unregister(this); }

// Looked up on each call, own object first and children second, so a rig may be added or replaced
// at any time. The result can be null, and evaluation then works from restFallback_.
Rig* Animator::rig() const {
  if (Rig* r = GetComponent<Rig>()) return r;
  return GetComponentInChildren<Rig>(true);
}

Transform* Animator::GetBoneTransform(Bone b) const {
  Rig* r = rig();
  return r ? r->bone(b) : nullptr;
}

// The animator's own speed is not included; Evaluate multiplies it in.
float Animator::FrameDelta() const {
  return updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                        : Time::deltaTime();
}

// ---- parameters ---------------------------------------------------------------------

Animator::Param* Animator::FindParam(int id, AnimatorParameterType type,
                                     std::string_view name) const {
  // Finds a parameter by the hash of its name and checks its type. A missing or mistyped one gives
  // null, which setters ignore and getters turn into false or zero. Each id is warned about once,
  // as callers tend to ask every frame, and a wrong-type warning also silences a later missing one
  // for the same id.
  for (auto& p : params_) {
    if (p.id != id) continue;
    if (p.type == type) return &p;
    if (std::find(warned_.begin(), warned_.end(), id) == warned_.end()) {
      warned_.push_back(id);
      Log::Warn("Animator on '", gameObject().name(), "': parameter ",
                name.empty() ? std::to_string(id) : "'" + std::string(name) + "'", " is a ",
                TypeName(p.type), ", not a ", TypeName(type));
    }
    return nullptr;
  }
  if (std::find(warned_.begin(), warned_.end(), id) == warned_.end()) {
    warned_.push_back(id);
    Log::Warn("Animator on '", gameObject().name(), "': no parameter ",
              name.empty() ? "with id " + std::to_string(id) : "'" + std::string(name) + "'",
              controller_ ? " in controller '" + controller_->name() + "'" : " (no controller)");
  }
  return nullptr;
}

// The trigger stays set until a transition that tests it is taken, or until ResetTrigger or Reset
// clears it.
void Animator::SetTrigger(std::string_view name) {
  if (Param* p = FindParam(AnimHash(name), AnimatorParameterType::Trigger, name)) p->b = true;
}
void Animator::SetTrigger(int id) {
  if (Param* p = FindParam(id, AnimatorParameterType::Trigger, {})) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (Param* p = FindParam(AnimHash(name), AnimatorParameterType::Trigger, name)) p->b = false;
}
void Animator::ResetTrigger(int id) {
  if (Param* p = FindParam(id, AnimatorParameterType::Trigger, {})) p->b = false;
}
void Animator::SetBool(std::string_view name, bool v) {
  if (Param* p = FindParam(AnimHash(name), AnimatorParameterType::Bool, name)) p->b = v;
}
void Animator::SetBool(int id, bool v) {
  if (Param* p = FindParam(id, AnimatorParameterType::Bool, {})) p->b = v;
}
bool Animator::GetBool(std::string_view name) const {
  const Param* p = FindParam(AnimHash(name), AnimatorParameterType::Bool, name);
  return p && p->b;
}
bool Animator::GetBool(int id) const {
  const Param* p = FindParam(id, AnimatorParameterType::Bool, {});
  return p && p->b;
}
void Animator::SetInteger(std::string_view name, int v) {
  if (Param* p = FindParam(AnimHash(name), AnimatorParameterType::Int, name)) p->i = v;
}
void Animator::SetInteger(int id, int v) {
  if (Param* p = FindParam(id, AnimatorParameterType::Int, {})) p->i = v;
}
int Animator::GetInteger(std::string_view name) const {
  const Param* p = FindParam(AnimHash(name), AnimatorParameterType::Int, name);
  return p ? p->i : 0;
}
int Animator::GetInteger(int id) const {
  const Param* p = FindParam(id, AnimatorParameterType::Int, {});
  return p ? p->i : 0;
}
void Animator::SetFloat(std::string_view name, float v) {
  if (Param* p = FindParam(AnimHash(name), AnimatorParameterType::Float, name)) p->f = v;
}
void Animator::SetFloat(int id, float v) {
  if (Param* p = FindParam(id, AnimatorParameterType::Float, {})) p->f = v;
}
float Animator::GetFloat(std::string_view name) const {
  const Param* p = FindParam(AnimHash(name), AnimatorParameterType::Float, name);
  return p ? p->f : 0.0f;
}
float Animator::GetFloat(int id) const {
  const Param* p = FindParam(id, AnimatorParameterType::Float, {});
  return p ? p->f : 0.0f;
}

// Searches directly instead of through FindParam, so asking for an unknown trigger logs nothing.
bool Animator::IsTriggerSet(std::string_view name) const {
  int id = AnimHash(name);
  for (const auto& p : params_)
    if (p.id == id && p.type == AnimatorParameterType::Trigger) return p.b;
  return false;
}

// Matches on the name alone, whatever the parameter's type, and logs no warning.
bool Animator::HasParameter(std::string_view name) const {
  int id = AnimHash(name);
  return std::any_of(params_.begin(), params_.end(), [&](const Param& p) { return p.id == id; });
}

// ---- states and layers --------------------------------------------------------------

const AnimatorState& Animator::StateDef(int layer, int state) const {
  // Nothing is checked here: callers need a controller, a valid layer and a state that is not
  // negative.
  return controller_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
}

// A state without a motion counts as length 1, which keeps the divisions by this value defined for
// it.
float Animator::MotionLength(int layer, int state) const {
  const auto& m = StateDef(layer, state).motion;
  return m ? m->length() : 1.0f;
}

// The result is not wrapped at the end of a loop. A run at time 3 in a motion of length 2 gives
// 1.5, which means half-way through the second loop.
float Animator::NormalizedTime(int layer, const StateRun& run) const {
  if (run.state < 0) return 0;
  return run.time / MotionLength(layer, run.state);
}

AnimatorStateInfo Animator::Info(int layer, const StateRun& run) const {
  AnimatorStateInfo info;
  // With no controller or no state the caller gets the default info.
  if (!controller_ || run.state < 0) return info;
  const AnimatorState& s = StateDef(layer, run.state);
  // Points into the controller's own state, so it must not be kept beyond the life of that
  // controller.
  info.name = &s.name;
  info.shortNameHash = AnimHash(s.name);
  info.tagHash = AnimHash(s.tag);
  info.normalizedTime = NormalizedTime(layer, run);
  // The length is real playing time at the present speeds. A motion of length 3 with state speed 2
  // and animator speed 0.75 plays at 1.5, so it lasts 2. The absolute value keeps the length
  // positive for backward play, and a speed of zero gives infinity.
  float sp = std::fabs(s.speed * speed);
  info.length = sp > 0 ? MotionLength(layer, run.state) / sp : INFINITY;
  info.speed = s.speed;
  info.loop = s.motion && s.motion->loop();
  return info;
}

int Animator::GetLayerIndex(std::string_view name) const {
  return controller_ ? controller_->LayerIndex(name) : -1;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || layer >= layerCount()) return 0;
  return layers_[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer <= 0 || layer >= layerCount()) return;  // the base layer always counts fully
  layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return Info(layer, layers_[static_cast<size_t>(layer)].cur);
}

// Outside a transition there is no next state, so the default info is returned.
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount() || !layers_[static_cast<size_t>(layer)].inTransition)
    return {};
  return Info(layer, layers_[static_cast<size_t>(layer)].next);
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].inTransition;
}

bool Animator::HasState(int layer, std::string_view name) const {
  if (!controller_ || layer < 0 || layer >= layerCount()) return false;
  for (const auto& s : controller_->layers()[static_cast<size_t>(layer)].states)
    if (s.name == name) return true;
  return false;
}

// A fade of zero length, which StartTransition treats as a cut.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  CrossFade(state, 0, layer, normalizedTime);
}

// Only records the request; StepLayer carries it out at the next evaluation, so the current state
// does not change before then. A negative layer means that the layers are searched in order and
// the first one with such a state is used. A later request for the same layer replaces one still
// waiting.
void Animator::CrossFade(std::string_view state, float seconds, int layer, float normalizedTime) {
  if (!controller_) return;
  const auto& defs = controller_->layers();
  for (int li = 0; li < static_cast<int>(defs.size()); ++li) {
    if (layer >= 0 && li != layer) continue;
    const auto& states = defs[static_cast<size_t>(li)].states;
    for (size_t si = 0; si < states.size(); ++si) {
      if (states[si].name != state) continue;
      LayerRun& L = layers_[static_cast<size_t>(li)];
      L.pendingState = static_cast<int>(si);
      // Kept as a fraction of the motion; it becomes a time once it is multiplied by the motion's
      // length.
      L.pendingTime = normalizedTime;
      L.pendingFade = std::max(0.0f, seconds);
      return;
    }
  }
  Log::Warn("Animator on '", gameObject().name(), "': no state '", state, "'",
            layer >= 0 ? " in layer " + std::to_string(layer) : std::string(), " to play");
}

// ---- evaluation ---------------------------------------------------------------------

bool Animator::Alive() const {
  // Asked after each hook, because a hook can do anything to this animator. Being enabled is not
  // enough: one that was disabled and enabled again inside a hook looks enabled but has been
  // reset, and only the generation shows it.
  return generation_ == evalGeneration_ && !IsDestroyed() && isActiveAndEnabled();
}

// Runs the enter hooks of a state and returns false as soon as one of them ends the evaluation.
// The state's run must already be in cur or next, since the time in the info is read from there.
bool Animator::Enter(int layer, int state) {
  if (state < 0) return Alive();
  AnimatorStateInfo info =
      Info(layer, {state, layers_[static_cast<size_t>(layer)].cur.state == state
                              ? layers_[static_cast<size_t>(layer)].cur.time
                              : layers_[static_cast<size_t>(layer)].next.time});
  auto& list = behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)];
  for (size_t i = 0; i < list.size(); ++i) {
    list[i]->OnStateEnter(*this, info, layer);
    if (!Alive()) return false;
  }
  return true;
}

// The counterpart of Enter for leaving a state, with the same meaning of the result. A state of -1
// has no hooks to call.
bool Animator::Exit(int layer, int state) {
  if (state < 0) return Alive();
  const LayerRun& L = layers_[static_cast<size_t>(layer)];
  AnimatorStateInfo info = Info(layer, L.cur.state == state ? L.cur : L.next);
  auto& list = behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)];
  for (size_t i = 0; i < list.size(); ++i) {
    list[i]->OnStateExit(*this, info, layer);
    if (!Alive()) return false;
  }
  return true;
}

// All conditions must hold, and an empty list holds at once, which is how a transition that
// depends only on its exit time passes.
bool Animator::ConditionsHold(const Trans& t) const {
  for (const Cond& c : t.conds) {
    const Param& p = params_[static_cast<size_t>(c.param)];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        // Bools and triggers share the field b, so this mode serves both.
        ok = p.b;
        break;
      case ConditionMode::IfNot:
        ok = !p.b;
        break;
      case ConditionMode::Greater:
        // An int is compared with the fractional threshold as it stands: 3 is greater than 2.5,
        // while 2 is not.
        ok = p.type == AnimatorParameterType::Int ? p.i > c.threshold : p.f > c.threshold;
        break;
      case ConditionMode::Less:
        ok = p.type == AnimatorParameterType::Int ? p.i < c.threshold : p.f < c.threshold;
        break;
      case ConditionMode::Equals:
        // Equality reads the int field only and cuts the threshold to a whole number, so 2.0
        // matches 2.
        ok = p.i == static_cast<int>(c.threshold);
        break;
      case ConditionMode::NotEqual:
        ok = p.i != static_cast<int>(c.threshold);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::ExitTimeReached(int layer, const Trans& t, float prevNorm, float norm) const {
  const LayerRun& L = layers_[static_cast<size_t>(layer)];
  const auto& motion = StateDef(layer, L.cur.state).motion;
  bool loop = motion && motion->loop();
  // Here the total time counts, not the place within a loop: an exit time of 2 on a looping motion
  // is reached after two full loops and stays reached.
  if (!loop || t.exitTime >= 1) return norm >= t.exitTime;
  // Below 1 on a looping state: reached once per loop, from that point to the loop's end.
  float frac = norm - std::floor(norm);
  if (frac >= t.exitTime) return true;
  // A long frame can jump over the exit point and land early in the next loop. With exit time 0.9,
  // going from 0.85 to 1.05 leaves a fraction of 0.05, but the crossing at 0.9 lies in between, so
  // it counts. Going from 0.95 to 1.05, the crossing moves on to 1.9 and does not.
  float crossing = std::floor(prevNorm) + t.exitTime;
  if (crossing <= prevNorm) crossing += 1;
  return crossing <= norm;
}

// Begins a fade to the target, or cuts to it when the duration is zero, and calls the hooks that
// belong to the change. False means that a hook ended the evaluation and the caller must return.
bool Animator::StartTransition(int layer, const Trans& t) {
  size_t li = static_cast<size_t>(layer);
  if (layers_[li].inTransition) {
    // Interrupted: keep what was on screen as the source of the new fade.
    LayerRun& L = layers_[li];
    // L.out still holds the result of the layer's last sampling, since stepping comes before
    // sampling in a frame.
    L.frozenSample = L.out;
    L.frozenWeight = L.boneWeight;
    int left = L.cur.state;
    // The state that was fading in becomes the current one and its clock keeps running, but while
    // frozen is set SampleLayer takes the saved sample as the source, so the picture does not
    // jump.
    L.cur = L.next;
    L.next = {};
    L.inTransition = false;
    L.frozen = true;
    if (!Exit(layer, left)) return false;
  }
  // The offset is a fraction of the target's motion: 0.25 of a motion of length 2 starts it at
  // 0.5.
  StateRun nr{t.to, t.offset * MotionLength(layer, t.to)};
  if (t.duration <= 0) {
    // The old state's exit hooks run before the new state is stored and entered. After an
    // interruption the state that was still fading in is exited as well.
    if (!Exit(layer, layers_[li].cur.state)) return false;
    LayerRun& L = layers_[li];
    L.cur = nr;
    L.frozen = false;
    L.enteredThisFrame = t.to;
    return Enter(layer, t.to);
  }
  LayerRun& L = layers_[li];
  // With a real duration both states run side by side; the old one's exit hooks wait until
  // StepLayer finds the fade complete.
  L.next = nr;
  L.inTransition = true;
  L.elapsed = 0;
  L.duration = t.duration;
  // Marks the target so that this frame neither advances its clock nor sends it an update.
  L.enteredThisFrame = t.to;
  return Enter(layer, t.to);
}

// Moves one layer on by dt in a fixed order: a requested state, the entry state, the clocks, at
// most one transition, then the update hooks. It returns false when a hook ended the evaluation,
// and the remaining steps are then skipped.
bool Animator::StepLayer(int layer, float dt) {
  size_t li = static_cast<size_t>(layer);
  layers_[li].enteredThisFrame = -1;

  if (layers_[li].pendingState >= 0) {
    LayerRun& L = layers_[li];
    // The request is dressed as a transition without conditions, so it follows the same path as
    // the controller's own, interrupting a fade included.
    Trans play{.from = -1,
               .to = L.pendingState,
               .conds = {},
               .hasExitTime = false,
               .exitTime = 0,
               .duration = L.pendingFade,
               .offset = L.pendingTime,
               .toSelf = true};
    // Cleared before any hook runs, so a CrossFade called from one is kept for the next frame and
    // not wiped here.
    L.pendingState = -1;
    if (L.needsEnter) {
      // The entry state never ran: start straight in the requested one.
      L.needsEnter = false;
      L.cur = {play.to, play.offset * MotionLength(layer, play.to)};
      L.enteredThisFrame = play.to;
      if (!Enter(layer, play.to)) return false;
    } else if (!StartTransition(layer, play)) {
      return false;
    }
  }
  // The first frame after a reset enters the entry state, unless a request above has already taken
  // its place.
  if (layers_[li].needsEnter) {
    LayerRun& L = layers_[li];
    L.needsEnter = false;
    L.cur = {L.entry, 0};
    L.enteredThisFrame = L.entry;
    if (!Enter(layer, L.entry)) return false;
  }

  // Advance the clocks; a state entered this frame starts from its start time.
  float prevNorm = NormalizedTime(layer, layers_[li].cur);
  {
    LayerRun& L = layers_[li];
    // dt already contains the animator's speed; the state's own speed comes on top.
    if (L.cur.state >= 0 && L.cur.state != L.enteredThisFrame)
      L.cur.time += dt * StateDef(layer, L.cur.state).speed;
    if (L.inTransition) {
      // The fade's clock waits with the target's, so the first frame of a fade shows the target at
      // weight zero.
      if (L.next.state != L.enteredThisFrame) {
        L.next.time += dt * StateDef(layer, L.next.state).speed;
        L.elapsed += dt;
      }
      // With a duration of 0.25 and steps of 0.1 the fade ends on the third step, at 0.3. The
      // target then becomes the current state and keeps the time it has already played.
      if (L.elapsed >= L.duration) {
        int left = L.cur.state;
        L.cur = L.next;
        L.next = {};
        L.inTransition = false;
        L.frozen = false;
        // The exit-time check below needs the previous time of the state that is now current, not
        // that of the state just left.
        prevNorm = NormalizedTime(layer, L.cur);
        if (!Exit(layer, left)) return false;
      }
    }
  }
  float norm = NormalizedTime(layer, layers_[li].cur);

  // At most one transition per layer and frame; only any-state ones interrupt a fade.
  const LayerRun& L0 = layers_[li];
  // The order of the list is the priority: the first transition that passes every check is taken.
  for (size_t k = 0; k < L0.transitions.size(); ++k) {
    const Trans& t = L0.transitions[k];
    if (L0.inTransition) {
      if (t.from != -1) continue;
      // The fade already leads to this state, so starting it again needs explicit permission.
      if (t.to == L0.next.state && !t.toSelf) continue;
    } else {
      if (t.from != -1 && t.from != L0.cur.state) continue;
      // Without this, an any-state transition whose bool stays true would restart its own target
      // every frame.
      if (t.from == -1 && t.to == L0.cur.state && !t.toSelf) continue;
    }
    if (t.hasExitTime && !ExitTimeReached(layer, t, prevNorm, norm)) continue;
    if (!ConditionsHold(t)) continue;
    // Triggers are used up only when the transition is really taken, so one set too early waits
    // for the exit time. Layers share the parameters and are stepped in order, so a trigger used
    // by a lower layer is gone for those above it.
    for (const Cond& c : t.conds)
      if (params_[static_cast<size_t>(c.param)].type == AnimatorParameterType::Trigger)
        params_[static_cast<size_t>(c.param)].b = false;
    Trans chosen = t;  // the hooks below may not touch the list, but keep a copy anyway
    if (!StartTransition(layer, chosen)) return false;
    break;
  }

  // Updates for the states that were already running.
  const LayerRun& L = layers_[li];
  int entered = L.enteredThisFrame;
  int cur = L.cur.state, next = L.inTransition ? L.next.state : -1;
  for (int s : {cur, next}) {
    // A state entered in this frame has had its enter hook and gets its first update in the next
    // one. The -1 stands for a missing state.
    if (s < 0 || s == entered) continue;
    const LayerRun& Ln = layers_[li];
    AnimatorStateInfo info = Info(layer, Ln.cur.state == s ? Ln.cur : Ln.next);
    auto& list = behaviours_[li][static_cast<size_t>(s)];
    for (size_t i = 0; i < list.size(); ++i) {
      list[i]->OnStateUpdate(*this, info, layer);
      if (!Alive()) return false;
    }
  }
  return true;
}

void Animator::SampleState(int layer, const StateRun& run, AnimSample& out) const {
  if (run.state < 0) return;
  const auto& m = StateDef(layer, run.state).motion;
  // A state without a motion leaves the sample as the caller prepared it.
  if (m) m->Sample(run.time, out);
}

// Works out the layer's pose, channels and a weight for each bone, and leaves them in L.out and
// L.boneWeight. Evaluate blends them in, and an interrupted fade later uses them as its frozen
// source.
void Animator::SampleLayer(int layer) {
  LayerRun& L = layers_[static_cast<size_t>(layer)];
  Rig* r = rig();
  const Pose& rest = r ? r->restPose() : restFallback_;
  std::array<float, kBoneCount> srcWeight{};
  AnimSample src;
  if (L.frozen) {
    src = L.frozenSample;
    srcWeight = L.frozenWeight;
  } else {
    // Starting from rest gives sensible values to the bones that the motion does not pose.
    src.pose = rest;
    SampleState(layer, L.cur, src);
    for (int i = 0; i < kBoneCount; ++i)
      srcWeight[static_cast<size_t>(i)] = (src.bones >> i) & 1u ? 1.0f : 0.0f;
  }
  if (!L.inTransition) {
    L.out = src;
    L.boneWeight = srcWeight;
    return;
  }
  AnimSample dst;
  dst.pose = rest;
  SampleState(layer, L.next, dst);
  // The share of the target: 0.1 into a fade of 0.4 gives 0.25.
  float w = L.duration > 0 ? std::clamp(L.elapsed / L.duration, 0.0f, 1.0f) : 1.0f;
  // Bones and channels found only in the source keep its values, since the loops below change only
  // what the target has.
  AnimSample out = src;
  std::array<float, kBoneCount> weight{};
  for (int i = 0; i < kBoneCount; ++i) {
    size_t k = static_cast<size_t>(i);
    bool inDst = (dst.bones >> i) & 1u;
    if (srcWeight[k] > 0 && inDst) {
      out.pose.bones[k].position += (dst.pose.bones[k].position - out.pose.bones[k].position) * w;
      out.pose.bones[k].rotation =
          NlerpShortest(out.pose.bones[k].rotation, dst.pose.bones[k].rotation, w);
      // A bone posed fully by both sides keeps weight 1 throughout. A frozen source may hold less:
      // from 0.5, at w = 0.25, the result is 0.5 * 0.75 + 0.25 = 0.625.
      weight[k] = srcWeight[k] * (1 - w) + w;
    } else if (inDst) {
      // Only the target poses this bone, so there is nothing to mix with. It takes the target's
      // pose, and the rising weight lets Evaluate bring it in gradually over what lies below.
      out.pose.bones[k] = dst.pose.bones[k];
      weight[k] = w;
    } else {
      // Only the source poses this bone, so it keeps its pose and fades out through its weight.
      weight[k] = srcWeight[k] * (1 - w);
    }
  }
  out.bones = src.bones | dst.bones;
  for (int c = 0; c < dst.channelCount; ++c) {
    auto [id, v] = dst.channels[static_cast<size_t>(c)];
    const float* a = src.Channel(id);
    // A channel that only the target has takes its value at once, without a fade.
    out.SetChannel(id, a ? *a + (v - *a) * w : v);
  }
  L.out = out;
  L.boneWeight = weight;
}

// Runs one frame of animation. A call from inside a hook does nothing, because the evaluation
// already under way owns the state.
void Animator::Evaluate(float dt) {
  if (evaluating_ || !controller_) return;
  evaluating_ = true;
  evalGeneration_ = generation_;
  // Ends the evaluation on every way out, including the early returns. The flag has to be cleared
  // before SetController is called, or the waiting controller would just be put aside again.
  struct Done {
    Animator* a;
    ~Done() {
      a->evaluating_ = false;
      if (a->pendingController_) {
        auto c = std::move(a->pendingController_);
        a->SetController(std::move(c));
      }
    }
  } done{this};

  // Scales the state clocks and the fades alike.
  dt *= speed;
  // All layers are stepped before any is sampled. If a hook ends the evaluation here, the rig
  // keeps the pose it had.
  for (int li = 0; li < layerCount(); ++li)
    if (!StepLayer(li, dt)) return;

  Rig* r = rig();
  final_ = r ? r->restPose() : restFallback_;
  const Pose& rest = final_;
  Pose base = final_;
  BoneMask written = 0;
  finalChannelCount_ = 0;
  const auto& defs = controller_->layers();
  for (int li = 0; li < layerCount(); ++li) {
    // Sampled even when the layer's weight is zero, so that L.out is up to date if the weight
    // rises or a fade is interrupted.
    SampleLayer(li);
    LayerRun& L = layers_[static_cast<size_t>(li)];
    float lw = li == 0 ? 1.0f : L.weight;
    if (lw <= 0) continue;
    const AnimatorLayer& def = defs[static_cast<size_t>(li)];
    // The mask limits what the layer may touch, and bones that its states do not pose are left to
    // the layers below.
    BoneMask m = def.mask & L.out.bones;
    bool additive = li > 0 && def.blending == LayerBlending::Additive;
    for (int i = 0; i < kBoneCount; ++i) {
      if (!((m >> i) & 1u)) continue;
      size_t k = static_cast<size_t>(i);
      // A layer at weight 0.5 whose bone has faded in to 0.5 moves that bone by 0.25.
      float w = lw * L.boneWeight[k];
      if (w <= 0) continue;
      BonePose& f = final_.bones[k];
      const BonePose& o = L.out.pose.bones[k];
      if (additive) {
        f.position += (o.position - base.bones[k].position) * w;
        f.rotation = glm::normalize(
            f.rotation *
            NlerpShortest(Identity(), glm::inverse(rest.bones[k].rotation) * o.rotation, w));
      } else {
        // An overriding layer pulls the bone from the result so far towards its own pose, so later
        // layers cover earlier ones.
        f.position += (o.position - f.position) * w;
        f.rotation = NlerpShortest(f.rotation, o.rotation, w);
      }
      written |= 1u << i;
    }
    for (int c = 0; c < L.out.channelCount; ++c) {
      auto [id, v] = L.out.channels[static_cast<size_t>(c)];
      bool found = false;
      for (int j = 0; j < finalChannelCount_; ++j) {
        auto& fc = finalChannels_[static_cast<size_t>(j)];
        if (fc.first == id) {
          // The first layer with a channel sets it outright, whatever its weight; later ones pull
          // it towards their value. With 0.2 so far, a value of 1 at weight 0.5 gives 0.6. Bone
          // masks play no part here.
          fc.second += (v - fc.second) * lw;
          found = true;
        }
      }
      // New channels beyond the fixed capacity are dropped.
      if (!found && finalChannelCount_ < AnimSample::kMaxChannels)
        finalChannels_[static_cast<size_t>(finalChannelCount_++)] = {id, v};
    }
  }

  bool anyIK =
      std::any_of(defs.begin(), defs.end(), [](const AnimatorLayer& l) { return l.ikPass; });
  BoneMask ik = 0;
  if (anyIK && r) {
    RunIKPass(final_);
    // The IK pass calls hooks too, so the animator may be gone or reset by now.
    if (!Alive()) return;
    if (lookAtWeight_ > 0) ik |= BoneBit(Bone::Neck) | BoneBit(Bone::Head);
    for (const Limb& limb : kLimbs) {
      // The limb's place in the table gives the index of its goal.
      size_t g = static_cast<size_t>(&limb - kLimbs.data());
      if (goals_[g].positionWeight > 0 || goals_[g].rotationWeight > 0)
        ik |= BoneBit(limb.upper) | BoneBit(limb.lower) | BoneBit(limb.end);
    }
  }
  // Every bone some state of the controller animates is written, so a bone that no active
  // state poses returns to rest; bones IK bent last frame are written again, so they return
  // to the animated pose when nothing asks for IK any more.
  if (r) r->ApplyPose(final_, written | animatedMask_ | ik | ikLastFrame_);
  // Kept for the next frame, whose write then includes these bones even if IK no longer asks for
  // them.
  ikLastFrame_ = ik;
  WriteChannels();
}

// Runs after the pose has been applied, so a bound function that reads the bones sees this frame's
// result. Channels that no layer produced this frame cause no call. A bound function must not call
// BindChannel, which could move the list being walked.
void Animator::WriteChannels() {
  if (channelBindings_.empty()) return;
  for (const auto& [id, fn] : channelBindings_) {
    for (int j = 0; j < finalChannelCount_; ++j)
      if (finalChannels_[static_cast<size_t>(j)].first == id)
        fn(finalChannels_[static_cast<size_t>(j)].second);
  }
}

// Several functions may share a name and are called in the order they were bound. Bindings survive
// Reset and a change of controller.
void Animator::BindChannel(std::string_view name, std::function<void(float)> fn) {
  channelBindings_.emplace_back(AnimHash(name), std::move(fn));
}

// ---- IK -----------------------------------------------------------------------------

void Animator::SetIKPosition(AvatarIKGoal goal, const Vec3& position) {
  // The position is in world space; RunIKPass converts it with the rig's inverse matrix.
  goals_[static_cast<size_t>(goal)].position = position;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  // Weights are cleared at the start of each IK pass, so they have effect only when set by a hook
  // during that pass, and again in each frame that needs them.
  goals_[static_cast<size_t>(goal)].positionWeight = Clamp01(weight);
}
void Animator::SetIKRotation(AvatarIKGoal goal, const Quat& rotation) {
  goals_[static_cast<size_t>(goal)].rotation = rotation;
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  goals_[static_cast<size_t>(goal)].rotationWeight = Clamp01(weight);
}
Vec3 Animator::GetIKPosition(AvatarIKGoal goal) const {
  // Gives the place where the animation alone put the end of the limb, in world space and as of
  // the latest IK pass, not the goal set by SetIKPosition.
  return goalPositionsBeforeIK_[static_cast<size_t>(goal)];
}
void Animator::SetLookAtPosition(const Vec3& position) { lookAt_ = position; }
void Animator::SetLookAtWeight(float weight) { lookAtWeight_ = Clamp01(weight); }

// Lets the hooks set goals first, then bends the pose to meet them. Bones are solved in rig space,
// with the results turned back into rotations relative to the parent, as the pose stores them.
void Animator::RunIKPass(Pose& pose) {
  Rig* r = rig();
  RigSpacePose rs;
  ToRigSpace(pose, rs);
  Mat4 toWorld = r->transform().localToWorldMatrix();
  Mat4 toRig = glm::inverse(toWorld);
  Quat rigRot = r->transform().rotation();
  // Recorded before the hooks run, so they can ask where a hand or foot would be and place the
  // goal relative to it.
  for (size_t g = 0; g < kLimbs.size(); ++g)
    goalPositionsBeforeIK_[g] = Vec3(toWorld * Vec4(rs.position[At(kLimbs[g].end)], 1));
  // IK has to be asked for afresh each frame; a goal that nobody sets again fades from the pose at
  // once.
  for (auto& g : goals_) g.positionWeight = g.rotationWeight = 0;
  lookAtWeight_ = 0;

  inIKPass_ = true;
  const auto& defs = controller_->layers();
  for (int li = 0; li < layerCount(); ++li) {
    if (!defs[static_cast<size_t>(li)].ikPass) continue;
    const LayerRun& L = layers_[static_cast<size_t>(li)];
    // During a fade both states may set goals. They write to the same slots, so the later call
    // wins.
    for (int s : {L.cur.state, L.inTransition ? L.next.state : -1}) {
      if (s < 0) continue;
      AnimatorStateInfo info = Info(li, L.cur.state == s ? L.cur : L.next);
      auto& list = behaviours_[static_cast<size_t>(li)][static_cast<size_t>(s)];
      for (size_t i = 0; i < list.size(); ++i) {
        list[i]->OnStateIK(*this, info, li);
        if (!Alive()) return;
      }
    }
    // Handlers are looked up afresh: components come and go.
    std::vector<AnimatorIKHandler*> handlers;
    for (const auto& c : gameObject().components())
      if (!c->IsDestroyed() && c->enabled())
        if (auto* h = dynamic_cast<AnimatorIKHandler*>(c.get())) handlers.push_back(h);
    for (AnimatorIKHandler* h : handlers) {
      h->OnAnimatorIK(li);
      if (!Alive()) return;
    }
  }
  inIKPass_ = false;

  bool changed = false;
  for (size_t g = 0; g < kLimbs.size(); ++g) {
    const Goal& goal = goals_[g];
    if (goal.positionWeight <= 0 && goal.rotationWeight <= 0) continue;
    const Limb& limb = kLimbs[g];
    size_t u = At(limb.upper), l = At(limb.lower), e = At(limb.end);
    // A negative parent means the bone hangs directly from the rig, where the parent rotation is
    // identity.
    int parent = BoneParent(limb.upper);
    Quat parentRot = parent < 0 ? Identity() : rs.rotation[static_cast<size_t>(parent)];
    Quat upperRot = rs.rotation[u], lowerRot = rs.rotation[l];
    if (goal.positionWeight > 0) {
      Vec3 target = Vec3(toRig * Vec4(goal.position, 1));
      // A partial weight shortens the way to the goal instead of mixing rotations: at 0.25 the
      // limb reaches for a point a quarter of the way from its animated end to the goal.
      target = rs.position[e] + (target - rs.position[e]) * goal.positionWeight;
      TwoBoneResult res = SolveTwoBone(rs.position[u], rs.position[l], rs.position[e], upperRot,
                                       lowerRot, target, limb.bendHint);
      upperRot = res.rootRotation;
      lowerRot = res.midRotation;
      pose.bones[u].rotation = glm::normalize(glm::inverse(parentRot) * upperRot);
      // The lower bone is made relative to the new upper rotation, since that bone has just turned
      // beneath it.
      pose.bones[l].rotation = glm::normalize(glm::inverse(upperRot) * lowerRot);
    }
    if (goal.rotationWeight > 0) {
      // The end bone is recomputed from the solved lower bone, because bending the limb has
      // carried it along.
      Quat endRot = lowerRot * pose.bones[e].rotation;
      Quat want = glm::inverse(rigRot) * goal.rotation;
      endRot = NlerpShortest(endRot, want, goal.rotationWeight);
      pose.bones[e].rotation = glm::normalize(glm::inverse(lowerRot) * endRot);
    }
    changed = true;
  }
  if (lookAtWeight_ > 0) {
    // The limb solve changed the pose, so the rig-space values have to be worked out again before
    // they are used for the head.
    if (changed) ToRigSpace(pose, rs);
    size_t n = At(Bone::Neck), h = At(Bone::Head);
    Vec3 target = Vec3(toRig * Vec4(lookAt_, 1));
    // The line from the head joint to its end bone serves as the direction of sight, and the turn
    // that brings it onto the target is shared out below.
    Vec3 eyes = rs.position[At(Bone::HeadEnd)] - rs.position[h];
    Vec3 want = target - rs.position[h];
    Quat turn = RotationBetween(eyes, want);
    // The neck takes part of the turn; the head the rest.
    Quat neckTurn = NlerpShortest(Identity(), turn, 0.4f * lookAtWeight_);
    // Both turns are measured in rig space, so the head's already includes the neck's: at weight
    // 0.5 the neck makes 0.2 of the turn and the head 0.5 in total.
    Quat headTurn = NlerpShortest(Identity(), turn, lookAtWeight_);
    Quat neckParent = rs.rotation[static_cast<size_t>(BoneParent(Bone::Neck))];
    Quat newNeck = neckTurn * rs.rotation[n];
    Quat newHead = headTurn * rs.rotation[h];
    pose.bones[n].rotation = glm::normalize(glm::inverse(neckParent) * newNeck);
    // Taking the new neck rotation out leaves the head only its remaining share; with the old one
    // the neck's part would count twice.
    pose.bones[h].rotation = glm::normalize(glm::inverse(newNeck) * newHead);
  }
}

}  // namespace engine
