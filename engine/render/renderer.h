#pragma once
// Things drawn in the world. A renderer has material slots: `sharedMaterial(s)` are the
// materials as assigned (possibly shared with other renderers); `material()` /
// `materials()` give this renderer its own copy of each slot on first access, so
// changing it (fading one enemy, say) leaves every other user of the shared one alone.

#include <memory>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"

namespace engine {

class Camera;

class Renderer : public Component {
 public:
  Renderer();
  ~Renderer() override;

  // Among transparent draws, a higher order draws later (in front).
  int sortingOrder = 0;

  // Slot 0.
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return slots_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms);
  int materialCount() const { return static_cast<int>(slots_.size()); }

  // This renderer's own instance of slot 0 (made from the shared one on first access,
  // named "<name> (Instance)"); null when the renderer has no material.
  Material* material();
  // Own instances of every slot.
  std::vector<Material*> materials();
  // Assigns `m` to slot 0 as this renderer's own: later material() calls return it.
  void SetMaterial(std::shared_ptr<Material> m);
  // Assigns every slot as the renderer's own.
  void SetMaterials(std::vector<std::shared_ptr<Material>> ms);

  // The material drawn for slot i (own instance when made, else the shared one).
  const Material* drawMaterial(int slot) const;

  // World-space bounds (for culling).
  virtual Bounds bounds() const;
  // Adds this renderer's draws for `camera`.
  virtual void Collect(const Camera& camera, DrawList& out) = 0;

 protected:
  // The material a renderer with no slots draws with.
  virtual const Material* defaultMaterial() const;

 private:
  std::vector<std::shared_ptr<Material>> slots_;
  std::vector<bool> own_;
};

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> sharedMat = nullptr);

  std::shared_ptr<Mesh> mesh;

  Bounds bounds() const override;
  // One draw per material slot; with more slots than sub-meshes the last sub-mesh is drawn
  // again with each extra material (an overlay).
  void Collect(const Camera& camera, DrawList& out) override;
};

// A sprite as a quad in the world plane of its transform, facing -z.
class SpriteRenderer : public Renderer {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color;
  bool flipX = false;
  bool flipY = false;

  Bounds bounds() const override;
  void Collect(const Camera& camera, DrawList& out) override;

 protected:
  const Material* defaultMaterial() const override;

 private:
  Mesh quad_;
  std::shared_ptr<Material> spriteMaterial_;
};

}  // namespace engine
