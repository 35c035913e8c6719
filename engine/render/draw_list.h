#pragma once
// What renderers hand to the renderer for one camera: meshes with a model matrix and a
// material. Dynamic renderers (lines, trails, particles, sprites) rebuild a mesh they own.

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class Camera;

struct DrawItem {
  const Mesh* mesh = nullptr;
  Mat4 model{1};
  const Material* material = nullptr;
  int subMesh = 0;
  int sortingOrder = 0;
  // Drawn without back-face culling (ribbons, quads, sprites).
  bool twoSided = false;
};

struct DrawList {
  std::vector<DrawItem> items;
  void Add(const DrawItem& item) { items.push_back(item); }
};

}  // namespace engine
