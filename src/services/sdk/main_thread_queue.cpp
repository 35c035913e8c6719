/*
 * Collects tasks under a mutex and runs them in batches with the mutex released, so a running task
 * may post again.
 */
#include "src/services/sdk/main_thread_queue.h"

#include <utility>

namespace Services {

void MainThreadQueue::Post(Task task) {
  if (!task) return;
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

size_t MainThreadQueue::Drain() {
  std::vector<Task> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(tasks_);
  }
  for (Task& t : batch) t();
  return batch.size();
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

// Destroying a task can run destructors of its captures, and one that posts here would deadlock
// under the lock.
void MainThreadQueue::Clear() {
  std::vector<Task> dropped;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  dropped.swap(tasks_);
}

MainThreadQueue& MainThreadQueue::Shared() {
  static MainThreadQueue queue;
  return queue;
}

}  // namespace Services
