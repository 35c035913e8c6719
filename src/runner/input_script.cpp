/*
 * Reads a script of input events, one JSON object per line, and plays it into the engine's input
 * queue frame by frame. Parsing checks each event and stops at the first bad one with a
 * ScriptError naming file and line, so a script is played whole or not at all. The events are then
 * sorted by frame, which lets the player walk them with a single index. Keys and taps are pressed
 * in one call and let go in a later one, through a list of pending releases.
 */
#include "src/runner/input_script.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"

#include "src/runner/controls.h"

namespace Runner {

using engine::Key;
using nlohmann::json;

namespace {

struct NamedKey {
  const char* name;
  Key key;
};
// Letters are missing here because KeyFromName computes them.
constexpr std::array kNamedKeys{
    NamedKey{"Escape", Key::Escape}, NamedKey{"Space", Key::Space},
    NamedKey{"Enter", Key::Enter},   NamedKey{"Backspace", Key::Backspace},
    NamedKey{"F11", Key::F11},       NamedKey{"Left", Key::Left},
    NamedKey{"Right", Key::Right},   NamedKey{"Up", Key::Up},
    NamedKey{"Down", Key::Down},
};

constexpr double kMaxCoordinate = 1e6;

// Being noreturn, it lets callers use an iterator or value straight after the check that guards
// it.
[[noreturn]] void Fail(const std::string& file, int line, const std::string& message) {
  throw ScriptError(file + ":" + std::to_string(line) + ": " + message);
}

// The limit is on magnitude, so negative coordinates pass.
float Coordinate(const json& j, const char* field, const std::string& file, int line) {
  auto it = j.find(field);
  if (it == j.end() || !it->is_number())
    Fail(file, line, std::string("a pointer event needs a number \"") + field + "\"");
  double v = it->get<double>();
  // Far beyond any screen, and converting a double beyond float's range is undefined.
  if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate)
    Fail(file, line,
         std::string("\"") + field +
             "\" is not a number within the screen's reach (at most 1000000)");
  return static_cast<float>(v);
}

}  // namespace

// Case matters: "C" becomes Key::A + 2, which relies on the letters being consecutive in Key,
// while "c" matches nothing. On failure `out` is left as it was.
bool KeyFromName(std::string_view name, Key& out) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    out = static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'A'));
    return true;
  }
  for (const NamedKey& k : kNamedKeys)
    if (name == k.name) {
      out = k.key;
      return true;
    }
  return false;
}

std::vector<ScriptEvent> ParseInputScript(std::string_view text, const std::string& file) {
  std::vector<ScriptEvent> events;
  std::istringstream in{std::string(text)};
  std::string lineText;
  int line = 0;
  while (std::getline(in, lineText)) {
    // Counted before blank lines are skipped, so messages give the line as an editor shows it.
    ++line;
    if (lineText.find_first_not_of(" \t\r") == std::string::npos) continue;
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // reports with its line.
    json j = json::parse(lineText, nullptr, false);
    if (j.is_discarded()) Fail(file, line, "not a JSON object");
    if (!j.is_object()) Fail(file, line, "an event is a JSON object");
    ScriptEvent e;
    auto frame = j.find("frame");
    // A number written as 3.0 is a float to the JSON library and is refused too.
    if (frame == j.end() || !frame->is_number_integer() || frame->get<int64_t>() < 0)
      Fail(file, line, "\"frame\" must be a whole number of at least 0");
    e.frame = frame->get<int64_t>();
    const int kinds = int(j.contains("pointer")) + int(j.contains("key")) + int(j.contains("tap"));
    if (kinds != 1)
      Fail(file, line, "an event has exactly one of \"pointer\", \"key\" and \"tap\"");
    if (auto p = j.find("pointer"); p != j.end()) {
      e.kind = ScriptEvent::Kind::Pointer;
      // A value that is not a string becomes empty and so ends in the Fail below.
      const std::string action = p->is_string() ? p->get<std::string>() : "";
      if (action == "down")
        e.action = engine::InputPointerAction::Down;
      else if (action == "move")
        e.action = engine::InputPointerAction::Move;
      else if (action == "up")
        e.action = engine::InputPointerAction::Up;
      else
        Fail(file, line, "\"pointer\" is \"down\", \"move\" or \"up\"");
      e.position = {Coordinate(j, "x", file, line), Coordinate(j, "y", file, line)};
    } else if (auto k = j.find("key"); k != j.end()) {
      e.kind = ScriptEvent::Kind::Key;
      if (!k->is_string() || !KeyFromName(k->get<std::string>(), e.key))
        Fail(file, line,
             "unknown key " + k->dump() + " (A-Z, Escape, Space, Enter, Backspace, F11, arrows)");
    } else {
      const json& t = j["tap"];
      e.kind = ScriptEvent::Kind::Tap;
      if (!t.is_string() || t.get<std::string>().empty())
        Fail(file, line, "\"tap\" names a control");
      e.control = t.get<std::string>();
    }
    events.push_back(std::move(e));
  }
  // Queue stops at the first event still to come, so the order must be ascending. The sort is
  // stable to keep a down and an up on the same frame in the order they were written.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return events;
}

std::vector<ScriptEvent> LoadInputScript(const std::filesystem::path& file) {
  // A folder or a device is not a script, and an empty one would play nothing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw ScriptError(file.string() + ": not a readable file");
  std::optional<std::string> text = engine::ReadWholeFile(file);
  if (!text) throw ScriptError(file.string() + ": cannot read the input script");
  return ParseInputScript(*text, file.string());
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

// Expects frame numbers that do not go backwards. Events whose frame has already passed are played
// at once, not dropped. A key scripted for frame 10 goes down in Queue(10), which records a
// release for 11, and comes up in Queue(11) ahead of that frame's own events.
void ScriptPlayer::Queue(int64_t frame) {
  // Releases first: a key pressed in the frame before is let go before anything new.
  for (auto it = releases_.begin(); it != releases_.end();) {
    if (it->frame > frame) {
      ++it;
      continue;
    }
    if (it->pointer)
      engine::Input::QueuePointer(engine::InputPointerAction::Up, it->position);
    else
      engine::Input::QueueKey(it->key, false);
    it = releases_.erase(it);
  }
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const ScriptEvent& e = events_[next_++];
    switch (e.kind) {
      case ScriptEvent::Kind::Pointer:
        // A scripted pointer gets no automatic release: it stays down until the script sends its
        // own "up".
        engine::Input::QueuePointer(e.action, e.position);
        break;
      case ScriptEvent::Kind::Key:
        engine::Input::QueueKey(e.key, true);
        releases_.push_back({frame + 1, false, {}, e.key});
        break;
      case ScriptEvent::Kind::Tap:
        // The control is looked up when the tap is due, since its place depends on what is on
        // screen then. If it is not found, the event is used up with a warning and not tried
        // again.
        if (auto at = ControlCentre(e.control)) {
          engine::Input::QueuePointer(engine::InputPointerAction::Down, *at);
          // The release keeps the point of the press, even if the control moves meanwhile. The key
          // is only a filler, ignored when the pointer flag is set.
          releases_.push_back({frame + 1, true, *at, Key::A});
        } else {
          engine::Log::Warn("input script: frame ", frame, ": no control \"", e.control,
                            "\" on screen");
        }
        break;
    }
  }
}

}  // namespace Runner
