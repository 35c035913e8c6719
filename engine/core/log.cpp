/*
 * Sends each line to stderr unless quiet, then to the registered sinks, on the thread that logs.
 * The sinks live in one shared state behind a mutex.
 */
#include "engine/core/log.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {
struct LogState {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  int next = 0;
  std::atomic<bool> quiet{false};  // set by the main thread, read by any that logs
};
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

int Log::AddSink(Sink sink) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Ids start at 1.
  s.sinks[++s.next] = std::move(sink);
  return s.next;
}

void Log::RemoveSink(int id) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

void Log::SetQuiet(bool quiet) { state().quiet = quiet; }

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = state();
  std::map<int, Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    // Calling copies outside the lock lets a sink log or remove itself without deadlock. A sink
    // removed meanwhile may still receive this line.
    sinks = s.sinks;
  }
  if (!s.quiet) {
    const char* tag = level == LogLevel::Error     ? "error"
                      : level == LogLevel::Warning ? "warn"
                                                   : "info";
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
  }
  for (auto& [id, sink] : sinks) sink(level, text);
}

}  // namespace engine
