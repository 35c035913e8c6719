/*
 * Runs two kinds of routine that both write the global time scale through ApplyTimeScale. A
 * channel starts from `time`, the value the last channel applied, which a ramp does not update; a
 * ramp starts from the value its caller passes. A new request stops only the earlier routine of
 * its own kind, while PauseTimeControl stops both.
 */
#include "src/player/time_controll.h"

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/scene/world.h"

#include "src/player/player_context.h"
#include "src/stage/pause.h"

using engine::Routine;
using engine::Time;

void TimeControll::ApplyTimeScale(float scale) {
  Time::SetTimeScale(scale);
  Time::SetFixedDeltaTime(kStepPerScale * Time::timeScale());
}

void TimeControll::OnCreate() {
  if (!engine::ClaimSingleInstance(this, Singleton)) return;
  PlayerContext::Of().slowMotion.Bind(this);
  time = Time::timeScale();
}

void TimeControll::OnDestroy() {
  if (Singleton == this) Singleton = nullptr;
}

void TimeControll::ChannelTimeTo(float target) {
  if (pause) return;
  if (move) StopRoutine(move);
  move = {};
  move = StartRoutine(MoveTime(target));
}

void TimeControll::ChangeTimeScaleSmoothly(float from, float to, float duration) {
  if (changeTimeScaleSequence) StopRoutine(changeTimeScaleSequence);
  changeTimeScaleSequence = {};
  changeTimeScaleSequence = StartRoutine(ChangeTimeScaleSmoothlyProcess(from, to, duration));
}

void TimeControll::PauseTimeControl() {
  // The time scale stays at whatever value was applied last, since stopping the routines restores
  // nothing.
  pause = true;
  if (move) StopRoutine(move);
  if (changeTimeScaleSequence) StopRoutine(changeTimeScaleSequence);
  move = {};
  changeTimeScaleSequence = {};
}

Routine TimeControll::MoveTime(float target) {
  const float start = time;
  PlayerContext::Of().sounds->SetSlowMotionPitch(target >= 1.0f);
  // Fifteen steps, one a frame; the last applied value stops one step short of the target.
  constexpr int kSteps = 15;
  for (int i = 0; i < kSteps;) {
    // While the game is paused the step count stands still, so the channel later resumes from the
    // same step.
    if (!Pause::IsPause()) {
      time = engine::Lerp(start, target, static_cast<float>(i) / kSteps);
      ApplyTimeScale(time);
      ++i;
    }
    co_await engine::Seconds{0.003f};
  }
  move = {};
}

Routine TimeControll::ChangeTimeScaleSmoothlyProcess(float from, float to, float duration) {
  ApplyTimeScale(from);
  float remaining = duration;
  const float total = duration;
  while (remaining > 0) {
    // Ramping from 1 to 0.5 with half the duration left gives 1 - 0.5 x 0.5 = 0.75.
    ApplyTimeScale(from + (to - from) * (1.0f - remaining / total));
    remaining -= Time::deltaTime();
    co_await engine::NextFrame{};
  }
}
