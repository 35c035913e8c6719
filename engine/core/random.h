#pragma once
// Seedable random numbers. One global generator, seeded from the clock unless a seed is
// given (headless runs and tests always give one, so runs repeat).

#include <cstdint>
#include <random>
#include <vector>

namespace engine {

class Random {
 public:
  static void Seed(uint64_t seed);
  static void SeedFromClock();
  static uint64_t seed() { return seed_; }
  // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Float in [min, max].
  static float Range(float minInclusive, float maxInclusive);
  // Float in [0, 1].
  static float Value();
  static std::mt19937_64& engine() { return gen_; }

  template <class T>
  static void Shuffle(std::vector<T>& v) {
    for (size_t i = v.size(); i > 1; --i) {
      size_t j = static_cast<size_t>(Range(0, static_cast<int>(i)));
      std::swap(v[i - 1], v[j]);
    }
  }

 private:
  static inline std::mt19937_64 gen_{0x5eed};
  static inline uint64_t seed_ = 0x5eed;
};

}  // namespace engine
