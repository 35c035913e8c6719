#include "engine/platform/save_queue.h"

#include <cassert>
#include <exception>

#include "engine/core/async.h"
#include "engine/core/log.h"

namespace engine {
namespace {
// The worker's own thread, so that a Flush from a job (which would wait for itself) is caught.
thread_local const SaveQueue* t_runningQueue = nullptr;
}  // namespace

SaveQueue::SaveQueue(Mode mode) : mode_(kHasThreads ? mode : Mode::Inline) {}

SaveQueue::~SaveQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (installed_ == this) installed_ = nullptr;
}

SaveQueue& SaveQueue::Current() {
  if (installed_) return *installed_;
  static SaveQueue inPlace(Mode::Inline);
  return inPlace;
}

void SaveQueue::RunJob(const std::function<void()>& job) {
  try {
    job();
  } catch (const std::exception& e) {
    Log::Error("a save failed unexpectedly: ", e.what());
  } catch (...) {
    Log::Error("a save failed unexpectedly");
  }
}

void SaveQueue::Post(std::function<void()> job) {
  if (mode_ == Mode::Inline) {
    RunJob(job);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    ++posted_;
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void SaveQueue::Flush() {
  assert(t_runningQueue != this && "a save job waited for its own queue");
  std::unique_lock lock(mutex_);
  const uint64_t ticket = posted_;
  finished_.wait(lock, [&] { return done_ >= ticket; });
}

bool SaveQueue::Busy() const {
  std::lock_guard lock(mutex_);
  return done_ < posted_;
}

size_t SaveQueue::Queued() const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(posted_ - done_);
}

void SaveQueue::Run() {
  t_runningQueue = this;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    // Stopping still finishes what was posted: nothing handed over is ever dropped.
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    RunJob(job);
    job = nullptr;  // what the job holds is released before it counts as finished
    lock.lock();
    ++done_;
    finished_.notify_all();
  }
}

}  // namespace engine
