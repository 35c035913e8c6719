#pragma once
// The completion and failure events, the game-wide pause flag and the stage stopwatch.
// The events measure their two seconds on a real-time stopwatch, so slow motion does not
// stretch them.

#include "engine/core/signal.h"
#include "engine/core/stopwatch.h"

#include "src/stage/event_game.h"
#include "src/stage/pause.h"

// Queued when a stage other than the last is finished; CurrStageNumber already names the
// next stage.
class CompleteStage : public EventGame {
 public:
  void StartEvent() override;
  void Update() override;
  void End() override;

 private:
  engine::Stopwatch timer;
  // After the level's first stage the next stage is already on its way from StartEvent;
  // End must not load it a second time over the stage the player has just entered.
  bool nextStageScheduled = false;
};

// Queued when the level's last stage is finished.
class CompleteLevel : public EventGame {
 public:
  void StartEvent() override;
  void Update() override;
  void End() override;

 private:
  engine::Stopwatch timer;
};

// Queued when the player dies. It has no end subscription: it leaves the queue only when
// the game handler removes it.
class FailedLevel : public EventGame {
 public:
  void StartEvent() override;
  void Update() override;
  // The lose path: back to the level's first stage with full health.
  void End() override;

  // Raised once, two seconds after the death.
  engine::Signal<FailedLevel*> OnBlackout;
  bool isBlakoutEnded = false;

 private:
  engine::Stopwatch timer;
};
