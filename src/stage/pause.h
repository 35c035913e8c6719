#pragma once
// The game-wide pause flag and the stage stopwatch.

#include "engine/core/stopwatch.h"

// The game-wide pause: menus and reward panels hold the player, the enemies, the physics
// and the waits for the next stage.
class Pause {
 public:
  static bool IsPause() { return isPause_; }
  static void SetPause();
  static void OffPause();

 private:
  static inline bool isPause_ = false;
};

// Seconds of real time since the current stage was loaded.
class TimerStage {
 public:
  static void StartRecord();
  static float GetRecrodS();

 private:
  static engine::Stopwatch& timer();
};
