#pragma once
// Crash tests: run a writer in a child process and kill it with SIGKILL at a random moment.

#include <functional>
#include <random>

namespace engine {

// Forks; the child runs `child(reportFd)` (which reports ints on the descriptor and never
// returns). After a random delay of up to `maxDelayUs` microseconds the child is killed.
// Returns the last int it reported, or `none` when it reported nothing.
int ForkAndKill(const std::function<void(int reportFd)>& child, int maxDelayUs, std::mt19937& rng,
                int none);

}  // namespace engine
