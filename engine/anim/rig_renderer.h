#pragma once
// Draws a character: the solid parts of its rig's look, rigidly skinned to the bones
// (each bone carries one mesh of all its parts, coloured per vertex from the look's
// palette). The renderer's material multiplies those colours and carries "_Fade" (the
// blink, the boss's dissolve) and "_Outline" (outlined previews), so one material
// instance fades or darkens the whole figure.

#include <array>
#include <memory>
#include <vector>

#include "engine/anim/character_look.h"
#include "engine/anim/pose.h"
#include "engine/render/renderer.h"

namespace engine {

class Rig;

// The meshes of a look, one per bone (null for bones without parts), in bone space.
struct RigMeshes {
  std::array<std::shared_ptr<Mesh>, kBoneCount> bones{};
  int vertexCount = 0;
};

class RigRenderer : public Renderer {
 public:
  RigRenderer();

  // The meshes of `look`, built once and shared by every renderer drawing that look.
  static std::shared_ptr<const RigMeshes> MeshesFor(
      const std::shared_ptr<const CharacterLook>& look);
  // The white material figures start with: "_Fade" 1, "_Outline" 0.
  static std::shared_ptr<Material> DefaultMaterial();

  // The rig drawn: on this object or below it.
  Rig* rig() const;
  // World matrices of the bones this frame (the skinning step); false without a rig.
  bool UpdateSkin();
  const std::array<Mat4, kBoneCount>& boneMatrices() const { return matrices_; }

  Bounds bounds() const override;
  void Collect(const Camera& camera, DrawList& out) override;

 private:
  const RigMeshes* Meshes();

  std::shared_ptr<const RigMeshes> meshes_;
  const CharacterLook* meshesFor_ = nullptr;
  std::array<Mat4, kBoneCount> matrices_{};
};

}  // namespace engine
