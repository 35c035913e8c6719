#pragma once
// Geometry the widgets produce for drawing: triangles in screen pixels (origin bottom
// left), with texture coordinates (v measured from the texture's first row) and colours.

#include <vector>

#include "engine/core/math.h"
#include "engine/ui/sprite.h"

namespace engine::ui {

struct UiVertex {
  Vec2 position;
  Vec2 uv;
  Color color;
};

// Triangles sharing one texture (null: plain colour).
struct UiBatch {
  TexturePtr texture;
  std::vector<UiVertex> vertices;  // three per triangle
};

class UiMesh {
 public:
  void SetTexture(TexturePtr t) { texture_ = std::move(t); }
  const TexturePtr& texture() const { return texture_; }
  void AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
  }
  // A quad from bottom-left, top-left, top-right, bottom-right.
  void AddQuad(const UiVertex& bl, const UiVertex& tl, const UiVertex& tr, const UiVertex& br) {
    AddTriangle(bl, tl, tr);
    AddTriangle(bl, tr, br);
  }
  const std::vector<UiVertex>& vertices() const { return vertices_; }
  std::vector<UiVertex>& vertices() { return vertices_; }
  void Clear() {
    vertices_.clear();
    texture_.reset();
  }
  // Covered area in square pixels (triangles assumed not to overlap).
  float Area() const;

 private:
  TexturePtr texture_;
  std::vector<UiVertex> vertices_;
};

// Everything one canvas draws, in order, batched by texture where order allows.
struct UiDrawList {
  std::vector<UiBatch> batches;
  void Append(const UiMesh& mesh);
  size_t TriangleCount() const;
};

}  // namespace engine::ui
