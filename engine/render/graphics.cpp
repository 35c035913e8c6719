/*
 * Keeps the process-wide queue of meshes and the table of overlay callbacks behind static
 * functions, and turns canvas rectangles and quads into triangles. A queued mesh shares ownership
 * of its mesh and material until ClearQueue runs, while overlays stay from frame to frame until
 * removed or cleared. No lock guards either store, so calls must not overlap across threads.
 */
#include "engine/render/graphics.h"

#include <algorithm>

namespace engine {
namespace {
struct GraphicsState {
  std::vector<Graphics::QueuedMesh> queue;
  bool invertCulling = false;
};
GraphicsState& G() {
  static GraphicsState g;
  return g;
}

struct OverlayEntry {
  OverlayId id;
  int order;
  std::function<void(Canvas2D&)> draw;
};
struct OverlayTable {
  std::vector<OverlayEntry> entries;
  // Starts at 1 and is not reset by Clear, so 0 is never handed out and an id from before a Clear
  // cannot match a later overlay.
  OverlayId next = 1;
};
OverlayTable& O() {
  static OverlayTable t;
  return t;
}
}  // namespace

void Graphics::DrawMesh(std::shared_ptr<const Mesh> mesh, const Mat4& model,
                        std::shared_ptr<const Material> material, int layer, int subMesh) {
  if (!mesh || !material) return;
  G().queue.push_back({std::move(mesh), model, std::move(material), layer, subMesh});
}

bool Graphics::invertCulling() { return G().invertCulling; }
void Graphics::SetInvertCulling(bool on) { G().invertCulling = on; }
const std::vector<Graphics::QueuedMesh>& Graphics::queued() { return G().queue; }
void Graphics::ClearQueue() { G().queue.clear(); }

// uv.xy goes to the min corner and uv.zw to the max corner, so swapping uv.y and uv.w flips the
// picture vertically.
void Canvas2D::DrawRect(Vec2 min, Vec2 max, const Color& color, const Texture* texture, Vec4 uv) {
  const Vertex2D v[6] = {
      {{min.x, min.y}, {uv.x, uv.y}, color}, {{max.x, min.y}, {uv.z, uv.y}, color},
      {{max.x, max.y}, {uv.z, uv.w}, color}, {{min.x, min.y}, {uv.x, uv.y}, color},
      {{max.x, max.y}, {uv.z, uv.w}, color}, {{min.x, max.y}, {uv.x, uv.w}, color},
  };
  DrawTriangles(v, 6, texture);
}

void Canvas2D::DrawQuad(const Vec2 c[4], const Vec2 uv[4], const Color& color,
                        const Texture* texture) {
  const Vertex2D v[6] = {
      {c[0], uv[0], color}, {c[1], uv[1], color}, {c[2], uv[2], color},
      {c[0], uv[0], color}, {c[2], uv[2], color}, {c[3], uv[3], color},
  };
  DrawTriangles(v, 6, texture);
}

OverlayId Overlays::Add(int order, std::function<void(Canvas2D&)> draw) {
  auto& t = O();
  OverlayId id = t.next++;
  // upper_bound finds the first entry with a larger order, which keeps ties in the order added:
  // with orders 0, 5, 5, 10, a new 5 goes in at index 3.
  auto pos = std::upper_bound(t.entries.begin(), t.entries.end(), order,
                              [](int o, const OverlayEntry& e) { return o < e.order; });
  t.entries.insert(pos, {id, order, std::move(draw)});
  return id;
}

void Overlays::Remove(OverlayId id) {
  auto& e = O().entries;
  e.erase(std::remove_if(e.begin(), e.end(), [&](const OverlayEntry& x) { return x.id == id; }),
          e.end());
}

void Overlays::Clear() { O().entries.clear(); }

void Overlays::DrawAll(Canvas2D& canvas) {
  // A snapshot: an overlay may add or remove overlays while drawing. One removed during
  // the pass is skipped, since its owner may be gone.
  std::vector<OverlayEntry> snapshot = O().entries;
  for (auto& e : snapshot) {
    const auto& live = O().entries;
    // The search ends before the callback runs, so no iterator into the live table is held while
    // the callback changes it. An overlay added during the pass is not in the snapshot and first
    // draws in the next pass.
    if (std::any_of(live.begin(), live.end(), [&](const OverlayEntry& x) { return x.id == e.id; }))
      e.draw(canvas);
  }
}

size_t Overlays::count() { return O().entries.size(); }

}  // namespace engine
