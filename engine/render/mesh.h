#pragma once
// Triangle meshes on the CPU side. The renderer uploads a mesh when it first draws it and
// again whenever its version changes. The procedural shapes match the usual primitive
// sizes: a unit box, a sphere of radius 0.5, a capsule and a cylinder of radius 0.5 and
// height 2 along y, a unit quad facing -z (towards a camera that looks along +z).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct Vertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
  Color color{};  // multiplies the material colour
};

// A range of the index list drawn with one material slot.
struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class Mesh {
 public:
  Mesh();
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles; front faces wind counter-clockwise on screen
  // Empty means one sub-mesh covering every index.
  std::vector<SubMesh> subMeshes;

  int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
  SubMesh GetSubMesh(int i) const;
  Bounds bounds() const;
  // Call after editing vertices or indices so the renderer uploads them again.
  void MarkChanged() { ++version_; }
  uint64_t version() const { return version_; }
  uint64_t id() const { return id_; }

  static std::shared_ptr<Mesh> Box(Vec3 size = Vec3(1));
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16);
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 12);
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f,
                                        int segments = 16);
  static std::shared_ptr<Mesh> Quad(Vec2 size = Vec2(1));

 private:
  uint64_t version_ = 1;
  uint64_t id_ = 0;
  mutable Bounds bounds_;
  mutable uint64_t boundsVersion_ = 0;
};

}  // namespace engine
