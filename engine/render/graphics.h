#pragma once
// Immediate drawing for other engine modules and the game, and the global switches of the
// renderer.
//
// - Graphics::DrawMesh queues a mesh for this frame's cameras (the character rig draws its
//   limbs this way). The queue is emptied once the frame has been rendered.
// - Overlays draw in screen pixels after every camera (the interface canvas is one):
//   register a callback with Overlays::Add; it gets a Canvas2D each rendered frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/scene/layers.h"

namespace engine {

class Graphics {
 public:
  static void DrawMesh(std::shared_ptr<const Mesh> mesh, const Mat4& model,
                       std::shared_ptr<const Material> material, int layer = kLayerDefault,
                       int subMesh = 0);

  // Swaps front and back faces for what is drawn while set (mirrored views).
  static bool invertCulling();
  static void SetInvertCulling(bool on);

  struct QueuedMesh {
    std::shared_ptr<const Mesh> mesh;
    Mat4 model{1};
    std::shared_ptr<const Material> material;
    int layer = kLayerDefault;
    int subMesh = 0;
  };
  static const std::vector<QueuedMesh>& queued();
  static void ClearQueue();
};

struct Vertex2D {
  Vec2 position{0};  // screen pixels, origin bottom left
  Vec2 uv{0};
  Color color;
};

// Pixels owned by another module (the interface's atlases), drawn without copying them
// into a Texture. `key` identifies the texture for as long as it lives (its address will
// do); the renderer uploads it again whenever version, size or pixel storage change.
// Texture coordinates count v from the first row in memory, as for Texture.
struct TextureView {
  uint64_t key = 0;
  int width = 0;
  int height = 0;
  const uint8_t* rgba = nullptr;
  uint64_t version = 0;
  bool linear = true;
};

// Drawing in screen pixels. Textures passed in must live until the callback returns.
class Canvas2D {
 public:
  virtual ~Canvas2D() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Triangles (three vertices each); a null texture draws untextured.
  virtual void DrawTriangles(const Vertex2D* vertices, size_t count, const Texture* texture) = 0;
  virtual void DrawTriangles(const Vertex2D* vertices, size_t count,
                             const TextureView& texture) = 0;
  // Restricts drawing to a rectangle (intersected with the current one) until PopClip.
  virtual void PushClip(Vec2 min, Vec2 max) = 0;
  virtual void PopClip() = 0;

  // An axis-aligned rectangle; uv = (u0, v0, u1, v1).
  void DrawRect(Vec2 min, Vec2 max, const Color& color, const Texture* texture = nullptr,
                Vec4 uv = Vec4(0, 0, 1, 1));
  // Any quad, corners counter-clockwise from the bottom left.
  void DrawQuad(const Vec2 corners[4], const Vec2 uvs[4], const Color& color,
                const Texture* texture = nullptr);
};

using OverlayId = uint64_t;

class Overlays {
 public:
  // Overlays draw in increasing order (ties: in the order added).
  static OverlayId Add(int order, std::function<void(Canvas2D&)> draw);
  static void Remove(OverlayId id);
  static void Clear();
  // Runs every overlay on `canvas` (called by the renderer).
  static void DrawAll(Canvas2D& canvas);
  static size_t count();
};

}  // namespace engine
