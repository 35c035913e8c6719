/*
 * Drives the coroutines: each co_await stores a Wait in the promise, and the scheduler resumes the
 * frame once Ready accepts that Wait. Start and AdoptChild run a new routine to its first wait at
 * once, and ResumeAll carries on with it in later frames. Stopping only marks an entry; Sweep then
 * frees marked and finished frames, but not while resumeDepth_ shows that one is still running.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

// The exception is logged and not rethrown, so the coroutine goes on to its final suspend, sets
// done, and a parent waiting for it continues.
void Routine::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error("routine failed: ", e.what());
  } catch (...) {
    Log::Error("routine failed with an unknown exception");
  }
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = Wait{.kind = Wait::Kind::Frame, .frame = Time::frameCount()};
  return {};
}

std::suspend_always Routine::promise_type::await_transform(Seconds s) {
  wait = Wait{.kind = Wait::Kind::Scaled,
              .frame = Time::frameCount(),
              .deadline = Time::time() + s.seconds};
  return {};
}

std::suspend_always Routine::promise_type::await_transform(RealSeconds s) {
  wait = Wait{.kind = Wait::Kind::Real,
              .frame = Time::frameCount(),
              .deadline = Time::realtimeSinceStartup() + s.seconds};
  return {};
}

std::suspend_always Routine::promise_type::await_transform(Until u) {
  wait = Wait{.kind = Wait::Kind::Until, .frame = Time::frameCount(), .pred = std::move(u.pred)};
  return {};
}

std::suspend_always Routine::promise_type::await_transform(While w) {
  wait = Wait{.kind = Wait::Kind::While, .frame = Time::frameCount(), .pred = std::move(w.pred)};
  return {};
}

std::suspend_always Routine::promise_type::await_transform(Routine child) {
  Routine::CoHandle ch = child.Release();
  // The done flag is shared, so the parent can still read it after the child's frame has been
  // destroyed.
  wait =
      Wait{.kind = Wait::Kind::Child, .frame = Time::frameCount(), .childDone = ch.promise().done};
  if (scheduler)
    scheduler->AdoptChild(owner, ch);
  else
    ch.destroy();
  return {};
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Handle owner, Routine routine) {
  Routine::CoHandle h = routine.Release();
  if (!h) return {};
  h.promise().owner = owner;
  h.promise().scheduler = this;
  auto e = std::make_unique<Entry>(Entry{++nextId_, owner, h});
  Entry& ref = *e;
  entries_.push_back(std::move(e));
  RunOnce(ref);  // runs synchronously up to the first wait
  // The id is copied first because Sweep may free the entry if the routine has already finished.
  RoutineHandle id{ref.id};
  Sweep();
  return id;
}

void RoutineScheduler::AdoptChild(Handle owner, Routine::CoHandle child) {
  child.promise().owner = owner;
  child.promise().scheduler = this;
  auto e = std::make_unique<Entry>(Entry{++nextId_, owner, child});
  Entry& ref = *e;
  entries_.push_back(std::move(e));
  RunOnce(ref);
}

void RoutineScheduler::Stop(RoutineHandle h) {
  for (auto& e : entries_)
    if (e->id == h.id) e->stopped = true;
  Sweep();
}

void RoutineScheduler::StopAll(Handle owner) {
  for (auto& e : entries_)
    if (e->owner == owner) e->stopped = true;
  Sweep();
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
  for (const auto& e : entries_)
    if (e->id == h.id) return !e->stopped && !e->h.done();
  return false;
}

bool RoutineScheduler::Ready(const Wait& w) const {
  // Tested before the predicates, so no wait ends in the frame it began: a child that finishes at
  // once in frame 10 lets its parent go on in frame 11 at the earliest.
  if (Time::frameCount() <= w.frame) return false;
  switch (w.kind) {
    case Wait::Kind::None:
    case Wait::Kind::Frame:
      return true;
    case Wait::Kind::Scaled:
      return Time::time() + 1e-9 >= w.deadline;
    case Wait::Kind::Real:
      return Time::realtimeSinceStartup() + 1e-9 >= w.deadline;
    case Wait::Kind::Until:
      return w.pred();
    case Wait::Kind::While:
      return !w.pred();
    case Wait::Kind::Child:
      return *w.childDone;
  }
  return true;
}

void RoutineScheduler::RunOnce(Entry& e) {
  if (e.stopped || e.h.done()) return;
  // A count and not a flag, since resuming nests when a routine starts another or awaits a child.
  ++resumeDepth_;
  e.h.promise().wait = Wait{};
  e.h.resume();
  --resumeDepth_;
}

void RoutineScheduler::ResumeAll() {
  // Index-based: routines started while resuming are appended and wait for a later frame.
  size_t n = entries_.size();
  for (size_t i = 0; i < n && i < entries_.size(); ++i) {
    // Entries are held by pointer, so e stays valid when a resumed routine appends to entries_ and
    // the vector reallocates.
    Entry* e = entries_[i].get();
    if (e->stopped || e->h.done()) continue;
    // Checked before Ready, so a predicate is not called once its owner may no longer run.
    if (!ownerAlive_(e->owner)) {
      e->stopped = true;
      continue;
    }
    if (Ready(e->h.promise().wait)) RunOnce(*e);
  }
  Sweep();
}

void RoutineScheduler::Sweep() {
  // Frames are destroyed only when no routine is running, so a routine that stops itself
  // (or its owner) finishes its current step safely.
  if (resumeDepth_ > 0) return;
  for (auto& e : entries_) {
    if (e->stopped || e->h.done()) {
      Routine::CoHandle h = std::exchange(e->h, {});
      // A stopped routine never reached its final suspend, so its flag is set here, while the
      // promise still exists; otherwise a parent awaiting it would never resume.
      if (h) {
        *h.promise().done = true;
        h.destroy();
      }
      e.reset();
    }
  }
  entries_.erase(std::remove(entries_.begin(), entries_.end(), nullptr), entries_.end());
}

void RoutineScheduler::Clear() {
  for (auto& e : entries_) e->stopped = true;
  int depth = resumeDepth_;
  // Zero depth gets Sweep past its guard, so the entries just marked are freed now.
  resumeDepth_ = 0;
  Sweep();
  resumeDepth_ = depth;
}

}  // namespace engine
