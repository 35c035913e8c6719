/*
 * Holds the pause flag, passing each change to the physics when a runtime exists, and times the
 * stage.
 */
#include "src/stage/pause.h"

#include "engine/platform/runtime.h"

using namespace engine;

void Pause::SetPause() {
  isPause_ = true;
  if (Runtime::HasCurrent()) Runtime::Current().SetPhysicsPaused(true);
}

void Pause::OffPause() {
  isPause_ = false;
  if (Runtime::HasCurrent()) Runtime::Current().SetPhysicsPaused(false);
}

Stopwatch& TimerStage::timer() {
  // Created on first use and shared by all callers.
  static Stopwatch watch;
  return watch;
}

void TimerStage::StartRecord() {
  timer().Stop();
  timer().Reset();
  timer().Start();
}

float TimerStage::GetRecrodS() {
  // 1500 ms gives 1.5.
  return static_cast<float>(timer().ElapsedMilliseconds()) / 1000.0f;
}
