#pragma once
// Input scripts: JSON lines, one event each, played into the frame loop on their frame.
//   {"frame":F,"pointer":"down"|"move"|"up","x":X,"y":Y}   screen pixels, origin bottom left
//   {"frame":F,"key":"A"}                                  pressed in frame F, released in F+1
//   {"frame":F,"tap":"NAME"}                               down in F, up in F+1, at the centre
//                                                          of the control named NAME
// Blank lines are skipped. Events of one frame keep their order in the file.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/input.h"

namespace Runner {

// A bad script: the message names the file and the line.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptEvent {
  enum class Kind { Pointer, Key, Tap } kind = Kind::Pointer;
  int64_t frame = 0;
  engine::InputPointerAction action = engine::InputPointerAction::Move;
  engine::Vec2 position{0};
  engine::Key key = engine::Key::A;
  std::string control;  // Tap
};

// Parses script text; `fileName` is used in error messages.
std::vector<ScriptEvent> ParseInputScript(std::string_view text, const std::string& fileName);
std::vector<ScriptEvent> LoadInputScript(const std::filesystem::path& file);

// A key by its name: "A".."Z", "Escape", "Space", "Enter", "Backspace", "F11", "Left",
// "Right", "Up", "Down". False for any other name.
bool KeyFromName(std::string_view name, engine::Key& out);

// Feeds a script into the input queue, frame by frame.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptEvent> events);
  // Queues every event of `frame` (call before running that frame). Taps of controls that
  // are not on screen are skipped with a warning.
  void Queue(int64_t frame);
  bool finished() const { return next_ >= events_.size() && releases_.empty(); }

 private:
  struct Release {
    int64_t frame;
    bool pointer;
    engine::Vec2 position;
    engine::Key key;
  };
  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  std::vector<Release> releases_;
};

}  // namespace Runner
