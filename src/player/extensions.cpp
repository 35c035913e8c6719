#include "src/player/extensions.h"

int Extensions::GetRandomWithExclusion(std::mt19937_64& rnd, int start, int end,
                                       const std::vector<int>& exclude) {
  const int count = static_cast<int>(exclude.size());
  std::uniform_int_distribution<int> pick(0, end - start - count);
  int r = start + pick(rnd);
  // Each excluded value at or below the candidate shifts it one further up.
  size_t i = 0;
  while (i < exclude.size() && r + static_cast<int>(i) >= exclude[i]) ++i;
  return r + static_cast<int>(i);
}
