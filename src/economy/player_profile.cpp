/*
 * Reads and writes the two counters directly in the store. Each setter compares with the stored
 * value, writes, flushes and only then signals, so a listener that reads the counter back sees the
 * new value.
 */
#include "src/economy/player_profile.h"

#include <algorithm>
#include <limits>

#include "engine/platform/settings_store.h"

int32_t PlayerProfile::KeysCount() const {
  int32_t v = store_.GetInt(KeysCountKey, 0);
  return (v < 0 || v > MaxKeys) ? 0 : v;
}

void PlayerProfile::KeysCount(int32_t value) {
  if (value < 0 || value > MaxKeys) return;
  int32_t prev = KeysCount();
  if (value == prev) return;
  store_.SetInt(KeysCountKey, value);
  store_.Save();
  if (!OnKeysCountChanged.Empty()) OnKeysCountChanged(value, prev);
}

int32_t PlayerProfile::SoftCoins() const { return std::max(0, store_.GetInt(SoftCoinsKey, 0)); }

void PlayerProfile::SoftCoins(int32_t value) {
  int32_t prev = SoftCoins();
  if (value == prev) return;
  store_.SetInt(SoftCoinsKey, value);
  store_.Save();
  if (!OnSoftCoinsChanged.Empty()) OnSoftCoinsChanged(value, prev);
}

void PlayerProfile::AddSoftCoins(int32_t amount) {
  // The sum is made in 64 bits so it cannot overflow before the clamp: 5 coins with an amount of
  // -8 give 0.
  int64_t sum = int64_t{SoftCoins()} + amount;
  sum = std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max());
  SoftCoins(static_cast<int32_t>(sum));
}
