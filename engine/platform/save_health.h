#pragma once
// Whether the player's progress is reaching the disk. The settings store and the save
// file report every durable write; while any of them fails the interface shows a notice,
// and the log says so once when saving starts to fail and once when it recovers.

#include <map>
#include <string>
#include <string_view>

namespace engine {

class SaveHealth {
 public:
  // `what` names the file ("settings.sqlite", "duskRover.dr"); `why` the reason of a failure.
  static void Report(std::string_view what, bool ok, std::string_view why = {});
  static bool Failing() { return !failing_.empty(); }
  // Forgets every failure (a new runtime, a test).
  static void Reset() { failing_.clear(); }

 private:
  static inline std::map<std::string, std::string, std::less<>> failing_;
};

}  // namespace engine
