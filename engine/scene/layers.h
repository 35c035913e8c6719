#pragma once
// The named layers of scene objects. The physics world's collision matrix and every layer
// mask are expressed over these indices.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

enum Layer : int {
  kLayerDefault = 0,
  kLayerPlayer = 1,
  kLayerPlayerRagdoll = 2,
  kLayerMap = 3,
  kLayerBorder = 4,
  kLayerEnemy = 5,
  kLayerEnemyRagdoll = 6,
  kLayerEnemyDeadParts = 7,
  kLayerChest = 8,
  kLayerBreakable = 9,
  kLayerUI = 10,
  kLayerIgnoreRaycast = 11,
  kLayerCount = 12,
};

using LayerMask = uint32_t;

class Layers {
 public:
  // -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  static std::string_view LayerToName(int layer);
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
  static constexpr LayerMask Bit(int layer) {
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
  }
  static constexpr LayerMask kAll = 0xffffffffu;
};

}  // namespace engine
