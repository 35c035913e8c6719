#pragma once
// Work that may run beside the main thread (decoding, synthesis). Where the platform gives
// the game no threads (the web build, compiled without them), the work runs on the calling
// thread when its result is first asked for, so the same code never waits on a thread that
// cannot exist.

#include <future>
#include <utility>

namespace engine {

// Whether this build may start threads of its own.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

template <class F>
auto Async(F&& work) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return std::async(std::launch::deferred, std::forward<F>(work));
#else
  return std::async(std::launch::async, std::forward<F>(work));
#endif
}

}  // namespace engine
