#pragma once
// What a chest holds. The code that opens a chest looks at the item's kind and hands out
// the reward; an item kind it does not know gives nothing.

#include <cstdint>

#include "engine/core/object.h"
#include "engine/scene/component.h"

class Key;
class HeartPickup;
namespace Skins {
class Skin;
}

namespace Game::Chests {

enum class CoinType : int32_t { Soft = 0, Hard = 1 };
enum class ChestRewardType : int32_t { Coins = 0, Skin = 1 };

class ChestItem : public engine::Component {};

class KeyChestItem : public ChestItem {
 public:
  engine::Ref<::Key> Key;  // a child of the item
};

class HeartChestItem : public ChestItem {
 public:
  engine::Ref<::HeartPickup> HeartPickup;
};

class CoinChestItem : public ChestItem {
 public:
  int32_t Coins = 0;
  Game::Chests::CoinType CoinType = CoinType::Soft;
};

// The catalogue owns the skin; it outlives every chest.
class SkinChestItem : public ChestItem {
 public:
  Skins::Skin* Skin = nullptr;
};

}  // namespace Game::Chests
