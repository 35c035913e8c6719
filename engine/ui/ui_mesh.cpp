/*
 * Measures widget triangles and gathers them into per-texture batches in drawing order.
 */
#include "engine/ui/ui_mesh.h"

#include <cmath>

namespace engine::ui {

float UiMesh::Area() const {
  float area = 0;
  for (size_t i = 0; i + 2 < vertices_.size(); i += 3) {
    Vec2 a = vertices_[i].position, b = vertices_[i + 1].position, c = vertices_[i + 2].position;
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

void UiDrawList::Append(const UiMesh& mesh) {
  if (mesh.vertices().empty()) return;
  // Only the last batch may grow: textures A, B, A give three batches, since joining the second A
  // to the first would draw it before B.
  if (batches.empty() || batches.back().texture != mesh.texture())
    batches.push_back({mesh.texture(), {}});
  auto& v = batches.back().vertices;
  v.insert(v.end(), mesh.vertices().begin(), mesh.vertices().end());
}

size_t UiDrawList::TriangleCount() const {
  size_t n = 0;
  for (const auto& b : batches) n += b.vertices.size() / 3;
  return n;
}

}  // namespace engine::ui
