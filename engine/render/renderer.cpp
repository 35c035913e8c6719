/*
 * Keeps a renderer's material slots and turns meshes and sprites into draw-list entries. slots_
 * and own_ run in parallel: own_[i] tells whether slot i already belongs to this renderer or must
 * be copied before it is handed out for editing. Collect asks drawMaterial for each slot, and that
 * falls back on the virtual defaultMaterial, so each kind of renderer can supply its own. Entries
 * take raw pointers to meshes and materials, which must therefore stay alive until the list has
 * been drawn.
 */
#include "engine/render/renderer.h"

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {
const Material* DefaultLit() {
  static Material m("Default-Material", ShaderKind::Lit, Color{0.8f, 0.8f, 0.8f, 1});
  return &m;
}

Bounds TransformBounds(const Bounds& local, const Mat4& m) {
  Vec3 c = Vec3(m * Vec4(local.center, 1));
  Vec3 e(0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::fabs(m[j][i]) * local.extents[j];
  return {c, e};
}
}  // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return slots_.empty() ? nullptr : slots_[0];
}

// Touches slot 0 alone. Clearing its flag makes the next material() call copy the newcomer.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (slots_.empty()) {
    slots_.push_back(std::move(m));
    own_.push_back(false);
  } else {
    slots_[0] = std::move(m);
    own_[0] = false;
  }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms) {
  slots_ = std::move(ms);
  own_.assign(slots_.size(), false);
}

// The pointer is owned by the slot, so don't keep it past a later assignment to that slot.
Material* Renderer::material() {
  if (slots_.empty() || !slots_[0]) return nullptr;
  if (!own_[0]) {
    auto copy = std::make_shared<Material>(*slots_[0]);
    copy->name = slots_[0]->name + " (Instance)";
    slots_[0] = std::move(copy);
    own_[0] = true;
  }
  return slots_[0].get();
}

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i] && !own_[i]) {
      auto copy = std::make_shared<Material>(*slots_[i]);
      copy->name = slots_[i]->name + " (Instance)";
      slots_[i] = std::move(copy);
      own_[i] = true;
    }
    // Empty slots are passed on as null, which keeps indices equal to slot numbers.
    out.push_back(slots_[i].get());
  }
  return out;
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
  SetSharedMaterial(std::move(m));
  // Must follow SetSharedMaterial, which makes sure slot 0 exists but clears its flag.
  own_[0] = true;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> ms) {
  slots_ = std::move(ms);
  own_.assign(slots_.size(), true);
}

const Material* Renderer::drawMaterial(int slot) const {
  if (slot >= 0 && slot < static_cast<int>(slots_.size()) && slots_[static_cast<size_t>(slot)])
    return slots_[static_cast<size_t>(slot)].get();
  return defaultMaterial();
}

const Material* Renderer::defaultMaterial() const { return DefaultLit(); }

Bounds Renderer::bounds() const { return {transform().position(), Vec3(0)}; }

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> sharedMat)
    : mesh(std::move(m)) {
  if (sharedMat) SetSharedMaterial(std::move(sharedMat));
}

Bounds MeshRenderer::bounds() const {
  if (!mesh) return Renderer::bounds();
  return TransformBounds(mesh->bounds(), transform().localToWorldMatrix());
}

void MeshRenderer::Collect(const Camera&, DrawList& out) {
  if (!mesh || mesh->indices.empty()) return;
  Mat4 model = transform().localToWorldMatrix();
  // At least one pass, so a mesh without materials is drawn with the default. Three slots on two
  // sub-meshes draw sub-meshes 0, 1, 1; one slot on three draws just sub-mesh 0.
  int slots = std::max(1, materialCount());
  for (int i = 0; i < slots; ++i) {
    const Material* m = drawMaterial(i);
    if (!m) continue;
    out.Add({.mesh = mesh.get(),
             .model = model,
             .material = m,
             .subMesh = std::min(i, mesh->subMeshCount() - 1),
             .sortingOrder = sortingOrder});
  }
}

const Material* SpriteRenderer::defaultMaterial() const {
  static Material m("Sprites-Default", ShaderKind::Sprite);
  return &m;
}

Bounds SpriteRenderer::bounds() const {
  if (!sprite) return Renderer::bounds();
  Vec2 size = sprite->size() / std::max(sprite->pixelsPerUnit, 1e-4f);
  // Offset from pivot to middle: 200x100 pixels at 100 per unit with pivot (0, 0) gives size (2,
  // 1) and centre (1, 0.5).
  Vec2 c = (Vec2(0.5f) - sprite->pivot) * size;
  return TransformBounds({Vec3(c, 0), Vec3(size * 0.5f, 0)}, transform().localToWorldMatrix());
}

void SpriteRenderer::Collect(const Camera&, DrawList& out) {
  if (!sprite || !sprite->texture) return;
  const Material* base = drawMaterial(0);
  if (!spriteMaterial_ || spriteMaterial_->name != base->name + " (Sprite)") {
    spriteMaterial_ = std::make_shared<Material>(*base);
    spriteMaterial_->name = base->name + " (Sprite)";
  } else {
    // The copy is refreshed in place on each Collect, so edits to the base show up. Assignment
    // overwrites the name too, and the test above needs the suffixed one.
    std::string keep = spriteMaterial_->name;
    *spriteMaterial_ = *base;
    spriteMaterial_->name = keep;
  }
  // Has to come after the copy, which would replace it with the base's texture.
  spriteMaterial_->mainTexture = sprite->texture;
  Vec2 size = sprite->size() / std::max(sprite->pixelsPerUnit, 1e-4f);
  Vec2 lo = -sprite->pivot * size, hi = lo + size;
  Vec4 uv = sprite->uv();
  // Flipping swaps texture coordinates and leaves the corners alone, so an off-centre pivot
  // doesn't shift the quad.
  if (flipX) std::swap(uv.x, uv.z);
  if (flipY) std::swap(uv.y, uv.w);
  quad_.vertices = {
      {{lo.x, lo.y, 0}, {0, 0, -1}, {uv.x, uv.y}, color},
      {{hi.x, lo.y, 0}, {0, 0, -1}, {uv.z, uv.y}, color},
      {{hi.x, hi.y, 0}, {0, 0, -1}, {uv.z, uv.w}, color},
      {{lo.x, hi.y, 0}, {0, 0, -1}, {uv.x, uv.w}, color},
  };
  quad_.indices = {0, 1, 2, 0, 2, 3};
  quad_.MarkChanged();
  out.Add({.mesh = &quad_,
           .model = transform().localToWorldMatrix(),
           .material = spriteMaterial_.get(),
           .sortingOrder = sortingOrder,
           .twoSided = true});
}

}  // namespace engine
