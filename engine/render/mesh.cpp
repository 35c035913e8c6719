/*
 * Builds triangle meshes for simple solids and answers queries about a mesh's sub-meshes and
 * bounding box. The shape functions start from an empty mesh and append pieces through helpers for
 * flat quads, surfaces turned around y, and flat discs. Each helper offsets its indices by the
 * vertices already present, so one mesh can take several pieces, as the cylinder does. In each
 * triangle (p, q, r) the product cross(q - p, r - p) points against the outward normal, and a new
 * shape has to keep to that.
 */
#include "engine/render/mesh.h"

#include <atomic>

namespace engine {
namespace {
// Counting starts at 1, above the 0 that id_ defaults to, and the atomic increment keeps ids
// distinct when several threads create meshes.
std::atomic<uint64_t> g_nextMeshId{1};

// The corners go counter-clockwise as seen from the side n points to; the reverse order would turn
// the quad into a back face. Its four vertices are shared with no other face, so adjoining faces
// keep separate normals and a hard edge.
void AddQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, {0, 0}});
  m.vertices.push_back({b, n, {1, 0}});
  m.vertices.push_back({c, n, {1, 1}});
  m.vertices.push_back({d, n, {0, 1}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A surface of revolution around y: rings of (radius, y, normal) profile points.
struct ProfilePoint {
  float radius, y;
  Vec2 normal;  // (radial, y)
  float v;
};

// The profile must run from bottom to top, because the winding below faces outward only in that
// order. Angle 0 lies on +z and grows towards +x. Each ring has segments + 1 vertices: the last
// repeats the first position with u = 1, so the texture does not run backwards across the seam.
// segments divides the angle and must be above zero.
void Revolve(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
  auto base = static_cast<uint32_t>(m.vertices.size());
  auto cols = static_cast<uint32_t>(segments + 1);
  for (const auto& p : profile) {
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      float cx = std::sin(a), cz = std::cos(a);
      Vec3 pos(cx * p.radius, p.y, cz * p.radius);
      Vec3 n = Normalized(Vec3(cx * p.normal.x, p.normal.y, cz * p.normal.x));
      m.vertices.push_back({pos, n, {static_cast<float>(s) / static_cast<float>(segments), p.v}});
    }
  }
  for (uint32_t r = 0; r + 1 < profile.size(); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // i0 and i1 are neighbours on ring r, i2 and i3 the points above them. With segments = 4,
      // base = 0, r = 0 and s = 3 they are 3, 4, 8 and 9.
      uint32_t i0 = base + r * cols + s, i1 = i0 + 1, i2 = i0 + cols, i3 = i2 + 1;
      m.indices.insert(m.indices.end(), {i0, i3, i1, i0, i2, i3});
    }
  }
}

void Cap(Mesh& m, float radius, float y, bool up, int segments) {
  auto center = static_cast<uint32_t>(m.vertices.size());
  Vec3 n(0, up ? 1.0f : -1.0f, 0);
  m.vertices.push_back({Vec3(0, y, 0), n, {0.5f, 0.5f}});
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.vertices.push_back({Vec3(std::sin(a) * radius, y, std::cos(a) * radius),
                          n,
                          {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    uint32_t a = center + 1 + s, b = a + 1;
    // The rim runs counter-clockwise as seen from below, so the top cap swaps a and b.
    if (up)
      m.indices.insert(m.indices.end(), {center, b, a});
    else
      m.indices.insert(m.indices.end(), {center, a, b});
  }
}
}  // namespace

Mesh::Mesh() : id_(g_nextMeshId++) {}

SubMesh Mesh::GetSubMesh(int i) const {
  if (subMeshes.empty()) return {0, static_cast<uint32_t>(indices.size())};
  // An index out of range picks the nearest sub-mesh: with three of them, -1 gives the first and 7
  // the last.
  i = std::clamp(i, 0, static_cast<int>(subMeshes.size()) - 1);
  return subMeshes[static_cast<size_t>(i)];
}

Bounds Mesh::bounds() const {
  // The box is cached per version. boundsVersion_ starts at 0 and version_ at 1, so the first call
  // computes it; after that, edits show up here only once MarkChanged has been called.
  if (boundsVersion_ == version_) return bounds_;
  boundsVersion_ = version_;
  bounds_ = {};
  if (vertices.empty()) return bounds_;
  Vec3 lo = vertices[0].position, hi = lo;
  for (const auto& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  bounds_ = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  return bounds_;
}

std::shared_ptr<Mesh> Mesh::Box(Vec3 size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Box";
  Vec3 h = size * 0.5f;
  AddQuad(*m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
          {0, 0, -1});
  AddQuad(*m, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {0, 0, 1});
  AddQuad(*m, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z},
          {-1, 0, 0});
  AddQuad(*m, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {1, 0, 0});
  AddQuad(*m, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 1, 0});
  AddQuad(*m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z},
          {0, -1, 0});
  return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "Sphere";
  segments = std::max(segments, 4);
  // 16 segments give 8 rings, so 9 profile points from pole to pole.
  int rings = segments / 2;
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the bottom
    float ny = -std::cos(phi), nr = std::sin(phi);
    profile.push_back(
        {nr * radius, ny * radius, {nr, ny}, static_cast<float>(r) / static_cast<float>(rings)});
  }
  Revolve(*m, profile, segments);
  return m;
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "Capsule";
  segments = std::max(segments, 4);
  // Half the length of the straight side: 0.5 for radius 0.5 and height 2. Both hemispheres
  // include their equator, and the strip between those two rings forms the side. A height below
  // twice the radius gives 0, which leaves a plain sphere.
  float half = std::max(height * 0.5f - radius, 0.0f);
  int capRings = std::max(segments / 4, 2);
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= capRings; ++r) {  // bottom hemisphere
    float phi = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(capRings);
    float ny = -std::cos(phi), nr = std::sin(phi);
    profile.push_back({nr * radius, -half + ny * radius, {nr, ny}, 0});
  }
  for (int r = 0; r <= capRings; ++r) {  // top hemisphere
    float phi = 0.5f * kPi + 0.5f * kPi * static_cast<float>(r) / static_cast<float>(capRings);
    float ny = -std::cos(phi), nr = std::sin(phi);
    profile.push_back({nr * radius, half + ny * radius, {nr, ny}, 1});
  }
  // Replaces the v values pushed above, so that the texture follows the height evenly: with height
  // 2, y = -0.5 gets 0.25. The lower limit avoids dividing by a zero height.
  for (auto& p : profile) p.v = (p.y + height * 0.5f) / std::max(height, 1e-4f);
  Revolve(*m, profile, segments);
  return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "Cylinder";
  segments = std::max(segments, 3);
  float h = height * 0.5f;
  // Side and caps have separate rim vertices, as the side needs radial normals and the caps
  // vertical ones.
  Revolve(*m, {{radius, -h, {1, 0}, 0}, {radius, h, {1, 0}, 1}}, segments);
  Cap(*m, radius, h, true, segments);
  Cap(*m, radius, -h, false, segments);
  return m;
}

std::shared_ptr<Mesh> Mesh::Quad(Vec2 size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Quad";
  Vec2 h = size * 0.5f;
  // Faces -z: counter-clockwise when seen from a camera looking along +z.
  AddQuad(*m, {-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}, {0, 0, -1});
  return m;
}

}  // namespace engine
