#pragma once
// The player's two counters, coins and keys, in the settings store it is given. The profile
// keeps no copy: every read goes to the store and every change is flushed at once, so a
// crash never loses a key.

#include <cstdint>

#include "engine/core/signal.h"

namespace engine {
class SettingsStore;
}

class PlayerProfile {
 public:
  explicit PlayerProfile(engine::SettingsStore& store) : store_(store) {}

  static constexpr const char* KeysCountKey = "KeysCount";
  static constexpr const char* SoftCoinsKey = "SoftCoins";
  static constexpr int MaxKeys = 3;

  // (new count, previous count), raised after the stored value changed.
  engine::Signal<int32_t, int32_t> OnKeysCountChanged;
  engine::Signal<int32_t, int32_t> OnSoftCoinsChanged;

  // 0 when absent. A stored value the game never writes (outside 0..3) reads as 0, so a
  // tampered store can neither open the chest room nor index a key slot out of range.
  int32_t KeysCount() const;
  // Values above 3 (and below 0) are refused silently; writing the stored value is a no-op.
  void KeysCount(int32_t value);

  // 0 when absent; a negative stored value reads as 0.
  int32_t SoftCoins() const;
  void SoftCoins(int32_t value);
  // Adds (or with a negative amount spends) coins, saturating instead of overflowing.
  void AddSoftCoins(int32_t amount);

 private:
  engine::SettingsStore& store_;
};
