#pragma once
// The game's slow motion: the global time scale, changed gradually. Two kinds of change run
// here, a short channel to a target and a smooth ramp between two values; the controller
// can be frozen so that channels are ignored. Every change of the time scale also sets the
// physics step to 0.02 x the scale, so physics keeps 50 steps per second of real time.

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include "src/player/player_context.h"

class TimeControll : public engine::Component, public ISlowMotion {
 public:
  static constexpr float TimeNormal = 1.0f;
  static constexpr float SlowTime = 0.105f;
  // Physics step length per unit of time scale.
  static constexpr float kStepPerScale = 0.02f;

  static inline engine::Ref<TimeControll> Singleton;

  // Sets the time scale and the physics step that goes with it.
  static void ApplyTimeScale(float scale);

  void ChannelTimeTo(float time) override;
  void ChangeTimeScaleSmoothly(float from, float to, float time);
  void PauseTimeControl() override;
  void UnpauseTimeControl() override { pause = false; }

  bool IsPaused() const { return pause; }
  bool IsChanneling() const { return IsRoutineRunning(move); }
  bool IsRamping() const { return IsRoutineRunning(changeTimeScaleSequence); }
  // The last value a channel applied (or the time scale at creation).
  float ChannelledTime() const { return time; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::Routine MoveTime(float target);
  static engine::Routine ChangeTimeScaleSmoothlyProcess(float from, float to, float time);

  engine::RoutineHandle move;
  float time = TimeNormal;
  bool pause = false;
  engine::RoutineHandle changeTimeScaleSequence;
};
