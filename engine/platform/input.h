#pragma once
// Touch and keyboard state for the current frame. Platform shells and test scripts queue
// events; the runtime applies them at the start of each frame. Screen pixels have their
// origin at the bottom left, as the modelled runtime's pointer positions do.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class Key : int {
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Escape,
  Space,
  Enter,
  Backspace,
  F11,
  Left,
  Right,
  Up,
  Down,
  Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0};
  TouchPhase phase = TouchPhase::Began;
};

enum class InputPointerAction { Down, Move, Up };

struct InputEvent {
  enum class Type { Pointer, Key, Text } type;
  InputPointerAction action = InputPointerAction::Move;
  Vec2 position{0};
  int finger = 0;
  Key key = Key::A;
  bool keyDown = true;
  std::string text;  // UTF-8, for Text events
};
struct InputState {
  Vec2 pointer{0};
  bool down = false, held = false, up = false;
  bool keysDown[static_cast<size_t>(Key::Count)] = {};
  bool keysHeld[static_cast<size_t>(Key::Count)] = {};
  std::vector<Touch> touches;
  std::vector<InputEvent> queue;
  std::string typed;
  bool multiTouch = true;
  bool claimedByUI = false;
  bool pendingRelease = false;
};

// The primary pointer of one frame as gameplay takes it: read once the interface's hit
// test has run (the interface module does it as the frame begins), so a press that began
// on a control is marked as the interface's.
struct PointerFrame {
  bool down = false;  // pressed this frame
  bool held = false;
  bool up = false;  // released this frame
  Vec2 position{0};
  bool claimedByUI = false;
  // A press gameplay may act on: fresh this frame, and not the interface's.
  bool Pressed() const { return down && !claimedByUI; }
};

class Input {
 public:
  // Primary pointer (mouse button 0 or the first touch).
  static Vec2 mousePosition() { return s_.pointer; }
  static bool GetMouseButtonDown(int button = 0) { return button == 0 && s_.down; }
  static bool GetMouseButton(int button = 0) { return button == 0 && s_.held; }
  static bool GetMouseButtonUp(int button = 0) { return button == 0 && s_.up; }
  static bool GetKeyDown(Key k) { return s_.keysDown[static_cast<size_t>(k)]; }
  static bool GetKey(Key k) { return s_.keysHeld[static_cast<size_t>(k)]; }
  // Touches of this frame; with multi-touch off only the first finger counts.
  static int touchCount() { return static_cast<int>(s_.touches.size()); }
  static const Touch& GetTouch(int i) { return s_.touches.at(static_cast<size_t>(i)); }
  static bool multiTouchEnabled() { return s_.multiTouch; }
  static void SetMultiTouchEnabled(bool on) { s_.multiTouch = on; }
  // Text typed this frame (UTF-8), for text fields; keys such as Backspace and Enter come
  // as keys, not here.
  static const std::string& inputString() { return s_.typed; }

  // Event feed (platform shells, scripts, tests).
  using PointerAction = InputPointerAction;
  static void QueuePointer(PointerAction action, Vec2 position, int finger = 0);
  static void QueueKey(Key k, bool down = true);
  // Typed text (the platform's text-input events).
  static void QueueText(std::string utf8);
  // Applies queued events: called by the runtime at the start of a frame.
  static void BeginFrame();
  static void Reset();

  // The interface claims a press that begins over an interactive widget; gameplay then
  // ignores that press until it ends (see engine/ui).
  static bool pointerClaimedByUI() { return s_.claimedByUI; }
  // This frame's primary pointer as one value.
  static PointerFrame Pointer() {
    return {.down = s_.down,
            .held = s_.held,
            .up = s_.up,
            .position = s_.pointer,
            .claimedByUI = s_.claimedByUI};
  }
  static void SetPointerClaimedByUI(bool claimed) { s_.claimedByUI = claimed; }

 private:
  using Event = InputEvent;
  using State = InputState;
  static inline State s_{};
};

// Where the game is drawn inside a drawable, in pixels from the bottom left.
struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

// Size of the screen (or window) in pixels: the area the game is laid out in.
class Screen {
 public:
  static int width() { return w_; }
  static int height() { return h_; }
  static void SetSize(int w, int h) {
    w_ = w;
    h_ = h;
  }

  // The game is landscape: a portrait drawable shows it 16:9 across its width, centred,
  // with bars above and below, rather than squeezing a layout made for landscape.
  static ScreenArea GameArea(int drawableWidth, int drawableHeight) {
    if (drawableHeight <= drawableWidth) return {0, 0, drawableWidth, drawableHeight};
    const int h = std::max(1, drawableWidth * 9 / 16);
    return {0, (drawableHeight - h) / 2, drawableWidth, h};
  }

 private:
  static inline int w_ = 1920;
  static inline int h_ = 1080;
};

}  // namespace engine
