#pragma once
// The game's durable writes (the settings store's commits, the progress file, the analytics
// lines), run one after another in the order they were asked for, on one worker thread. A
// frame that saves only hands over a copy of what to write, so the disk's syncs (a few
// milliseconds, tens on a busy phone) never stall it. One worker, one order: whatever is
// posted after a save (a report of what was saved) runs only once that save has reached the
// disk or has been refused by it.
//
// Inline, a job runs at once on the calling thread. That is the mode where the platform
// gives the game no threads (the web build: its files live in memory until the page writes
// them to IndexedDB, which the browser does beside the frame anyway).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class SaveQueue {
 public:
  enum class Mode { Worker, Inline };
  // Worker falls back to Inline where there are no threads.
  explicit SaveQueue(Mode mode = Mode::Worker);
  // Finishes every job posted.
  ~SaveQueue();
  SaveQueue(const SaveQueue&) = delete;
  SaveQueue& operator=(const SaveQueue&) = delete;

  Mode mode() const { return mode_; }
  // Runs `job` after every job posted before it. A job that throws is logged and skipped.
  void Post(std::function<void()> job);
  // Returns once every job posted before the call has finished. Never call it from a job.
  void Flush();
  // Jobs posted and not yet finished.
  bool Busy() const;
  size_t Queued() const;

  // The queue the game's saves go through: the running game's, or, when none is installed,
  // one that writes in place.
  static SaveQueue& Current();
  static void Install(SaveQueue* queue) { installed_ = queue; }
  static SaveQueue* Installed() { return installed_; }

 private:
  void Run();
  static void RunJob(const std::function<void()>& job);

  Mode mode_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<std::function<void()>> jobs_;
  uint64_t posted_ = 0, done_ = 0;
  bool stopping_ = false;
  std::thread worker_;  // started by the first job

  static inline SaveQueue* installed_ = nullptr;
};

}  // namespace engine
