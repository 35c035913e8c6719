/*
 * Bakes the parts of a look into one merged mesh per bone and submits those meshes with the bones'
 * world matrices when a camera collects. Baked sets are shared through a static cache of weak
 * references, so a set lives only as long as some holder keeps it. Collect first refreshes the
 * meshes, which notices a changed look, and then the matrices; both must succeed before anything
 * is added to the draw list.
 */
#include "engine/anim/rig_renderer.h"

#include <map>
#include <mutex>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/rig.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Low-poly shapes: a phone draws twenty figures of forty parts each.
std::shared_ptr<Mesh> Shape(const RigPart& p) {
  switch (p.shape) {
    case PartShape::Box:
      return Mesh::Box(p.size);
    case PartShape::Sphere:
      return Mesh::Sphere(0.5f, 12);
    case PartShape::Capsule:
      return Mesh::Capsule(p.size.x * 0.5f, std::max(p.size.y, p.size.x), 10);
  }
  return Mesh::Box(p.size);
}

// Completes what Shape leaves out: a sphere is built at unit size and stretched here, while a
// capsule already has its x and y and only needs its depth. A capsule of size (0.2, 0.5, 0.1) is
// built with radius 0.1 and gets a z scale of 0.5.
Vec3 ShapeScale(const RigPart& p) {
  switch (p.shape) {
    case PartShape::Box:
      return Vec3(1);
    case PartShape::Sphere:
      return p.size;
    case PartShape::Capsule:
      return {1, 1, p.size.x > 0 ? p.size.z / p.size.x : 1};
  }
  return Vec3(1);
}

std::shared_ptr<RigMeshes> Build(const CharacterLook& look) {
  auto out = std::make_shared<RigMeshes>();
  for (const RigPart& part : look.parts) {
    auto& mesh = out->bones[static_cast<size_t>(part.bone)];
    if (!mesh) {
      mesh = std::make_shared<Mesh>();
      mesh->name = look.name + "/" + std::string(BoneName(part.bone));
    }
    auto shape = Shape(part);
    Quat r = Euler(part.euler);
    Vec3 s = ShapeScale(part);
    // Each shape counts its indices from 0, so they are shifted by the vertices already merged:
    // after a part of 24 vertices, index 0 of the next becomes 24.
    uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
    for (Vertex v : shape->vertices) {
      v.position = part.center + r * (v.position * s);
      // Normals divide by the scale where positions multiply, which keeps them perpendicular to
      // the surface under an uneven stretch.
      v.normal = Normalized(r * (v.normal / s));
      v.color = look.color(part.color);
      mesh->vertices.push_back(v);
    }
    for (uint32_t i : shape->indices) mesh->indices.push_back(base + i);
  }
  for (auto& m : out->bones)
    if (m) {
      m->MarkChanged();
      out->vertexCount += static_cast<int>(m->vertices.size());
    }
  return out;
}

}  // namespace

std::shared_ptr<const RigMeshes> RigRenderer::MeshesFor(
    const std::shared_ptr<const CharacterLook>& look) {
  static std::mutex mu;
  static std::map<const CharacterLook*,
                  std::pair<std::weak_ptr<const CharacterLook>, std::weak_ptr<const RigMeshes>>>
      cache;
  if (!look) return nullptr;
  std::lock_guard lock(mu);
  // Keys are bare addresses, and a new look may be allocated where a dead one was. Sweeping
  // expired entries before the lookup keeps it from getting the dead look's meshes.
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.first.expired())
      it = cache.erase(it);
    else
      ++it;
  }
  auto& entry = cache[look.get()];
  // The look can outlive its meshes when no renderer holds them; they are then baked again.
  if (auto m = entry.second.lock(); m && !entry.first.expired()) return m;
  auto m = Build(*look);
  entry = {look, m};
  return m;
}

std::shared_ptr<Material> RigRenderer::DefaultMaterial() {
  static std::shared_ptr<Material> m = [] {
    auto mat = Material::Create("Character", Color{1, 1, 1, 1}, ShaderKind::Lit);
    mat->SetFloat("_Fade", 1);
    mat->SetFloat("_Outline", 0);
    return mat;
  }();
  return m;
}

// The one static material goes to every new renderer, so editing it in place changes all figures
// still using it.
RigRenderer::RigRenderer() { SetSharedMaterial(DefaultMaterial()); }

Rig* RigRenderer::rig() const {
  if (Rig* r = GetComponent<Rig>()) return r;
  return GetComponentInChildren<Rig>(true);
}

const RigMeshes* RigRenderer::Meshes() {
  Rig* r = rig();
  if (!r || !r->look()) return nullptr;
  if (meshesFor_ != r->look().get() || !meshes_) {
    meshes_ = MeshesFor(r->look());
    meshesFor_ = r->look().get();
  }
  return meshes_.get();
}

bool RigRenderer::UpdateSkin() {
  Rig* r = rig();
  if (!r || !r->built()) return false;
  r->BoneWorldMatrices(matrices_);
  return true;
}

Bounds RigRenderer::bounds() const {
  Rig* r = rig();
  if (!r || !r->built()) return Renderer::bounds();
  // Starts inside out so that the first bone found sets both corners.
  Vec3 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < kBoneCount; ++i) {
    if (Transform* t = r->bone(static_cast<Bone>(i))) {
      lo = glm::min(lo, t->position());
      hi = glm::max(hi, t->position());
    }
  }
  // Parts reach a little past the joints.
  float pad = r->look() ? r->look()->body.head : 0.3f;
  return Bounds::FromMinMax(lo - Vec3(pad), hi + Vec3(pad));
}

void RigRenderer::Collect(const Camera&, DrawList& out) {
  const RigMeshes* meshes = Meshes();
  if (!meshes || !UpdateSkin()) return;
  const Material* m = drawMaterial(0);
  if (!m) return;
  for (int i = 0; i < kBoneCount; ++i) {
    const auto& mesh = meshes->bones[static_cast<size_t>(i)];
    if (!mesh) continue;
    // The list gets a bare mesh pointer; meshes_ is what keeps the mesh alive.
    out.Add({.mesh = mesh.get(),
             .model = matrices_[static_cast<size_t>(i)],
             .material = m,
             .sortingOrder = sortingOrder});
  }
}

}  // namespace engine
