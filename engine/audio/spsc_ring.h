#pragma once
// A fixed-size single-producer, single-consumer queue. One thread pushes, one pops; neither
// ever waits for the other or allocates, which is what the audio callback needs.

#include <array>
#include <atomic>
#include <cstddef>

namespace engine {

template <class T, size_t N>
class SpscRing {
  static_assert(N >= 2);

 public:
  // Producer side. False when the queue is full.
  bool Push(const T& value) {
    size_t head = head_.load(std::memory_order_relaxed);
    size_t next = (head + 1) % N;
    if (next == tail_.load(std::memory_order_acquire)) return false;
    items_[head] = value;
    head_.store(next, std::memory_order_release);
    return true;
  }

  // Consumer side. False when the queue is empty.
  bool Pop(T& out) {
    size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    out = items_[tail];
    tail_.store((tail + 1) % N, std::memory_order_release);
    return true;
  }

  static constexpr size_t capacity() { return N - 1; }

 private:
  std::array<T, N> items_{};
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace engine
