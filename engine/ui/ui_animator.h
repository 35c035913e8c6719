#pragma once
// Named animation states for widgets ("StageProgressShow", a heart's "Show"), played by a
// small animator: each state is a clip of keyframed tracks on the animator's object or
// its children; bool parameters and triggers switch states. A fuller state machine can
// drive the same clips through Play().

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "engine/scene/component.h"

namespace engine::ui {

enum class UiProperty {
  AnchoredPosition,  // x, y
  LocalScale,        // x, y, z
  Alpha,             // x: opacity of every graphic on the object
  Color,             // x, y, z, w: colour of every graphic on the object
  Active,            // x >= 0.5: object active
};

struct UiKey {
  float time = 0;  // seconds from the start of the clip
  Vec4 value{0};
};

struct UiTrack {
  std::string path;  // child path from the animator's object; empty: the object itself
  UiProperty property = UiProperty::AnchoredPosition;
  std::vector<UiKey> keys;  // in time order
};

struct UiClip {
  float duration = 0;  // 0: the last key's time
  bool loop = false;
  std::vector<UiTrack> tracks;
};

class UiAnimator : public Component {
 public:
  // On real time by default: interface motion should not slow with the game.
  bool unscaledTime = true;
  // Raised with the state's name when a non-looping state reaches its end.
  Signal<std::string> onStateFinished;

  void AddState(std::string name, UiClip clip);
  bool HasState(std::string_view name) const;
  // Starts a state from its beginning; false (and nothing changes) for an unknown name.
  bool Play(std::string_view name);
  const std::string& currentState() const { return current_; }
  // Seconds into the current state, and the share of its duration (capped at 1 unless
  // looping).
  float stateTime() const { return time_; }
  float normalizedTime() const;

  // Parameters. A transition plays its state when the bool takes its value, or when the
  // trigger is set.
  void AddBoolTransition(std::string param, bool value, std::string state);
  void AddTriggerTransition(std::string trigger, std::string state);
  void SetBool(std::string_view param, bool value);
  bool GetBool(std::string_view param) const;
  void SetTrigger(std::string_view trigger);

  // Advances the current state; the interface module calls it once per frame.
  void Tick(float scaledDt, float realDt);
  // Applies the current state's pose at its current time.
  void Sample();

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct BoolTransition {
    std::string param;
    bool value;
    std::string state;
  };
  std::map<std::string, UiClip, std::less<>> states_;
  std::map<std::string, bool, std::less<>> bools_;
  std::vector<BoolTransition> boolTransitions_;
  std::map<std::string, std::string, std::less<>> triggers_;
  std::string current_;
  float time_ = 0;
  bool finished_ = false;
};

}  // namespace engine::ui
