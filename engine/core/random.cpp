/*
 * Draws every number from the one shared generator, so a given seed and order of calls repeats the
 * same results.
 */
#include "engine/core/random.h"

#include <chrono>

namespace engine {

void Random::Seed(uint64_t seed) {
  seed_ = seed;
  gen_.seed(seed);
}

void Random::SeedFromClock() {
  Seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

int Random::Range(int minInclusive, int maxExclusive) {
  // The distribution needs min <= max; an empty range returns early and draws nothing from the
  // generator.
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both ends, hence the - 1: Range(0, 3) yields 0, 1 or 2.
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(gen_);
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
  return d(gen_);
}

float Random::Value() { return Range(0.0f, 1.0f); }

}  // namespace engine
