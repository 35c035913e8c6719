#pragma once
// The hand-over point between the outside SDKs and the game. SDK callbacks may arrive on
// any thread, several times and late; they only Post here. The frame loop drains the
// queue on the main thread at the start of every frame, so every handler that touches
// game state runs where the game runs.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace Services {

class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  // Any thread.
  void Post(Task task);
  // Main thread: runs the tasks posted before this call, in posting order. Tasks posted
  // while draining wait for the next drain, so a handler that posts cannot starve a frame.
  size_t Drain();
  size_t Pending() const;
  void Clear();

  // The queue the frame loop drains.
  static MainThreadQueue& Shared();

 private:
  mutable std::mutex mutex_;
  std::vector<Task> tasks_;
};

}  // namespace Services
