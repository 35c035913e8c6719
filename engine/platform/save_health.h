#pragma once
// Whether the player's progress is reaching the disk. The settings store and the save
// file report every durable write (from the save queue's worker, where saves are written);
// while any of them fails the interface shows a notice, and the log says so once when
// saving starts to fail and once when it recovers.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

class SaveHealth {
 public:
  // `what` names the file ("settings.sqlite", "duskRover.dr"); `why` the reason of a failure.
  static void Report(std::string_view what, bool ok, std::string_view why = {});
  static bool Failing() { return failingCount_.load(std::memory_order_acquire) > 0; }
  // Forgets every failure (a new runtime, a test).
  static void Reset();

 private:
  static inline std::mutex mutex_;
  static inline std::map<std::string, std::string, std::less<>> failing_;
  static inline std::atomic<size_t> failingCount_{0};
};

}  // namespace engine
