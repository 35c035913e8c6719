#pragma once
// Game events: the phases of play that span several frames (a stage completed, a level
// completed, the player failed). The game handler's queue starts them when they are
// queued, advances them once per frame and drops them when they end.

#include <memory>

#include "engine/core/signal.h"

class Stage;
class EventGame;

// Called with the event that is ending.
using EventDelet = engine::Signal<EventGame*>;

class EventGame : public std::enable_shared_from_this<EventGame> {
 public:
  virtual ~EventGame() = default;

  EventDelet EndEvent;

  // Once, when the event is queued.
  virtual void StartEvent() = 0;
  // Once per frame while the event is in the queue.
  virtual void Update() = 0;
  // The event's closing work.
  virtual void End() = 0;

  // Tells the subscribers (the queue removes the event) and then runs End. Without any
  // subscriber nothing happens at all: the event stays queued and End does not run.
  void CallEndEvent();
};

class EventManager {
 public:
  // Raised by Stage::InitStage with the stage being set up.
  static inline engine::Signal<Stage*> OnStageInited;
};
