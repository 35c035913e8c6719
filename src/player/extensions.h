#pragma once
// Small helpers shared by several subsystems.

#include <cstdint>
#include <random>
#include <vector>

struct Extensions {
  // A uniform random integer in [start, end] that is none of `exclude`. `exclude` must be
  // sorted ascending and lie within [start, end].
  static int GetRandomWithExclusion(std::mt19937_64& rnd, int start, int end,
                                    const std::vector<int>& exclude);
};
