/*
 * Turns queued pointer, key and text events into the state gameplay reads for one frame. The queue
 * functions only append; BeginFrame clears the one-frame flags, ages the touches and then applies
 * events in order, holding some pointer events back for the next frame. All of it lives in one
 * shared static state, so a reset also drops events still waiting.
 */
#include "engine/platform/input.h"

#include <algorithm>

namespace engine {

void Input::QueuePointer(PointerAction action, Vec2 position, int finger) {
  s_.queue.push_back(Event{
      .type = Event::Type::Pointer, .action = action, .position = position, .finger = finger});
}

void Input::QueueKey(Key k, bool down) {
  s_.queue.push_back(Event{.type = Event::Type::Key, .key = k, .keyDown = down});
}

void Input::QueueText(std::string utf8) {
  s_.queue.push_back(Event{.type = Event::Type::Text, .text = std::move(utf8)});
}

void Input::BeginFrame() {
  s_.typed.clear();
  s_.down = false;
  s_.up = false;
  std::fill(std::begin(s_.keysDown), std::end(s_.keysDown), false);
  // A press released last frame ends now.
  if (s_.pendingRelease) {
    // The claim outlives the release by one frame, so code that sees the up flag can still tell
    // the press was the interface's.
    s_.pendingRelease = false;
    s_.claimedByUI = false;
  }
  // Ended touches stay visible for the frame in which they ended, and are dropped here.
  std::erase_if(s_.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : s_.touches) t.phase = TouchPhase::Stationary;

  // One event of each kind per frame: further ones wait for the next frame, so a down and
  // an up queued together are seen as a press, then a release.
  std::vector<Event> later;
  bool sawDown = false, sawUp = false;
  for (const Event& e : s_.queue) {
    if (e.type == Event::Type::Text) {
      s_.typed += e.text;
      continue;
    }
    if (e.type == Event::Type::Key) {
      auto i = static_cast<size_t>(e.key);
      if (e.keyDown) {
        // A repeated down for a key already held is not a new press.
        if (!s_.keysHeld[i]) s_.keysDown[i] = true;
        s_.keysHeld[i] = true;
      } else {
        s_.keysHeld[i] = false;
      }
      continue;
    }
    // Queued Down, Up, Down, Up: the first pair applies now, setting both down and up with held
    // already false; the second pair waits a frame.
    if ((e.action == PointerAction::Down && (sawDown || sawUp)) ||
        (e.action == PointerAction::Up && sawUp) || (e.action == PointerAction::Move && sawUp)) {
      later.push_back(e);
      continue;
    }
    auto it = std::find_if(s_.touches.begin(), s_.touches.end(),
                           [&](const Touch& t) { return t.fingerId == e.finger; });
    bool primary = e.finger == 0;
    switch (e.action) {
      case PointerAction::Down:
        if (it == s_.touches.end()) {
          // Leaves the switch, so a refused finger sets no pointer flags either.
          if (!s_.multiTouch && !s_.touches.empty()) break;
          s_.touches.push_back(Touch{e.finger, e.position, TouchPhase::Began});
        }
        if (primary) {
          sawDown = true;
          s_.down = true;
          s_.held = true;
          s_.pointer = e.position;
        }
        break;
      case PointerAction::Move:
        if (it != s_.touches.end()) {
          it->position = e.position;
          // A touch that moves in its first frame still reports Began.
          if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        }
        if (primary) s_.pointer = e.position;
        break;
      case PointerAction::Up:
        if (it != s_.touches.end()) {
          it->position = e.position;
          it->phase = TouchPhase::Ended;
        }
        if (primary) {
          sawUp = true;
          // An up without a preceding press reports no release.
          s_.up = s_.held;
          s_.held = false;
          s_.pointer = e.position;
          s_.pendingRelease = true;
        }
        break;
    }
  }
  s_.queue = std::move(later);
}

void Input::Reset() { s_ = State{}; }

}  // namespace engine
