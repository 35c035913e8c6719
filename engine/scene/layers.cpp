/*
 * Translates layer names to indices and back through one table and combines names into bit masks.
 */
#include "engine/scene/layers.h"

#include <array>

namespace engine {
namespace {
// Position is the layer index, so the order must match enum Layer.
constexpr std::array<std::string_view, kLayerCount> kNames = {
    "Default",      "Player",         "PlayerRagdoll", "Map",       "Border", "Enemy",
    "EnemyRagdoll", "EnemyDeadParts", "Chest",         "Breakable", "UI",     "Ignore Raycast"};
}

int Layers::NameToLayer(std::string_view name) {
  for (int i = 0; i < kLayerCount; ++i)
    if (kNames[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string_view Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return kNames[static_cast<size_t>(layer)];
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask m = 0;
  // {"Player", "Map"} gives 2 | 8 = 10. An unknown name becomes -1, for which Bit returns 0.
  for (auto n : names) m |= Bit(NameToLayer(n));
  return m;
}

}  // namespace engine
