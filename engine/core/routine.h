#pragma once
// Timed sequences as C++20 coroutines. A routine is started on a component
// (Component::StartRoutine), runs at once up to its first wait, and is then resumed by the
// runtime after the frame's Update pass, until it finishes, is stopped, or its owner is
// destroyed or deactivated. Every wait names its clock:
//   co_await NextFrame{};          the next frame
//   co_await Seconds{0.5f};        scaled game time (slows with slow motion)
//   co_await RealSeconds{2.0f};    unscaled real time
//   co_await Until{[&]{ ... }};    until the condition holds (checked once per frame)
//   co_await While{[&]{ ... }};    while the condition holds
//   co_await OtherRoutine(...);    runs a nested routine to its end
// Routine bodies take their arguments by value.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

struct NextFrame {};
struct Seconds {
  float seconds;
};
struct RealSeconds {
  float seconds;
};
struct Until {
  std::function<bool()> pred;
};
struct While {
  std::function<bool()> pred;
};

class RoutineScheduler;

// What a suspended routine waits for.
struct Wait {
  enum class Kind { None, Frame, Scaled, Real, Until, While, Child } kind = Kind::None;
  int64_t frame = 0;    // frame of suspension; every wait lasts at least to the next frame
  double deadline = 0;  // for Scaled and Real
  std::function<bool()> pred;
  std::shared_ptr<bool> childDone;
};

class Routine {
 public:
  struct promise_type {
    Wait wait;
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    Handle owner;
    RoutineScheduler* scheduler = nullptr;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      *done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(Seconds s);
    std::suspend_always await_transform(RealSeconds s);
    std::suspend_always await_transform(Until u);
    std::suspend_always await_transform(While w);
    std::suspend_always await_transform(Routine child);
  };
  using CoHandle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  // Hands the coroutine frame over to the scheduler.
  CoHandle Release() { return std::exchange(h_, {}); }
  bool Valid() const { return static_cast<bool>(h_); }

 private:
  explicit Routine(CoHandle h) : h_(h) {}
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  CoHandle h_;
};

// Returned by StartRoutine; pass it to StopRoutine.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// Owns every running routine. The owner check is a callback so the core knows nothing of
// scene objects: it answers whether the owner may still run (alive, not destroyed, active).
class RoutineScheduler {
 public:
  using OwnerAlive = std::function<bool(Handle)>;
  explicit RoutineScheduler(OwnerAlive ownerAlive) : ownerAlive_(std::move(ownerAlive)) {}
  ~RoutineScheduler();

  RoutineHandle Start(Handle owner, Routine routine);
  void Stop(RoutineHandle h);
  void StopAll(Handle owner);
  bool IsRunning(RoutineHandle h) const;
  // Resumes every routine whose wait is over; drops those of dead or inactive owners.
  void ResumeAll();
  void Clear();
  size_t Count() const { return entries_.size(); }

  // Used by the promise for nested routines.
  void AdoptChild(Handle owner, Routine::CoHandle child);

 private:
  struct Entry {
    uint64_t id;
    Handle owner;
    Routine::CoHandle h;
    bool stopped = false;
  };
  bool Ready(const Wait& w) const;
  void RunOnce(Entry& e);
  void Sweep();

  OwnerAlive ownerAlive_;
  std::vector<std::unique_ptr<Entry>> entries_;
  uint64_t nextId_ = 0;
  int resumeDepth_ = 0;
};

}  // namespace engine
