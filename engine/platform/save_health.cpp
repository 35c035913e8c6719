/*
 * Keeps a map of the files whose last write failed and turns a stream of results into one log line
 * per change of state, with an atomic count beside it for readers without the lock.
 */
#include "engine/platform/save_health.h"

#include "engine/core/log.h"

namespace engine {

void SaveHealth::Report(std::string_view what, bool ok, std::string_view why) {
  std::unique_lock lock(mutex_);
  auto it = failing_.find(what);
  if (ok) {
    if (it == failing_.end()) return;
    failing_.erase(it);
    failingCount_.store(failing_.size(), std::memory_order_release);
    // Logging waits until the mutex is free, so it cannot hold up other reporters.
    lock.unlock();
    Log::Info(what, ": saving works again; the progress kept in memory is on disk");
    return;
  }
  if (it != failing_.end()) return;
  failing_.emplace(std::string(what), std::string(why));
  failingCount_.store(failing_.size(), std::memory_order_release);
  lock.unlock();
  Log::Error(what, ": cannot save (", why, "); progress is kept in memory and saving is retried");
}

void SaveHealth::Reset() {
  std::lock_guard lock(mutex_);
  failing_.clear();
  failingCount_.store(0, std::memory_order_release);
}

}  // namespace engine
