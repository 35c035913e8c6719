#include "src/stage/event_game.h"

void EventGame::CallEndEvent() {
  if (EndEvent.Empty()) return;
  // The queue may hold the only other reference; the event must outlive its own End.
  std::shared_ptr<EventGame> keep = shared_from_this();
  EndEvent(this);
  End();
}
