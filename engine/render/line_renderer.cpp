/*
 * Turns lists of points into ribbon meshes that face one camera. Each Collect brings the points
 * into world space, gives every point a width and colour by its index, lets BuildRibbon rewrite
 * the renderer's own mesh, and adds a draw item pointing at that mesh. The ribbon is therefore
 * valid for one eye position only, and the next Collect on the same renderer overwrites it. Lines
 * keep the points they are given, whereas trails record and expire theirs in LateUpdate.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {
// One instance shared by lines and trails alike, hence handed out as const: a change to it would
// show on all that use it.
const Material* DefaultLineMaterial() {
  static Material m("Default-Line", ShaderKind::Particle);
  return &m;
}

// Returns centre and half size. Points at x = 0 and x = 4 with pad 0.5 give centre 2 and half size
// 2.5. Callers pad by the larger full width, although the ribbon reaches only half a width to each
// side.
Bounds PointBounds(const std::vector<Vec3>& pts, float pad) {
  if (pts.empty()) return {};
  Vec3 lo = pts[0], hi = pts[0];
  for (const auto& p : pts) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f + Vec3(pad)};
}
}  // namespace

// widths and colors must have at least as many entries as points, since they are read by the same
// index. Fewer than two points leave the mesh empty, but it is still marked as changed.
void BuildRibbon(Mesh& mesh, const std::vector<Vec3>& points, const std::vector<float>& widths,
                 const std::vector<Color>& colors, const Vec3& eye, bool loop) {
  mesh.vertices.clear();
  mesh.indices.clear();
  size_t n = points.size();
  if (n >= 2) {
    std::vector<Vec3> pts = points;
    std::vector<float> w = widths;
    std::vector<Color> col = colors;
    // Closing repeats the first point with its own width and colour, so the added segment runs
    // from the end values back to the start values.
    if (loop) {
      pts.push_back(points[0]);
      w.push_back(widths[0]);
      col.push_back(colors[0]);
    }
    n = pts.size();
    for (size_t i = 0; i < n; ++i) {
      // Inner points take their direction from both neighbours, so adjoining segments share one
      // edge at a bend. The first and last points use themselves in place of the missing
      // neighbour.
      Vec3 prev = pts[i > 0 ? i - 1 : i], next = pts[i + 1 < n ? i + 1 : i];
      Vec3 dir = Normalized(next - prev);
      if (dir == Vec3(0)) dir = Vec3(1, 0, 0);
      Vec3 toEye = Normalized(eye - pts[i]);
      Vec3 side = Normalized(glm::cross(dir, toEye));
      // The cross product vanishes where the line points straight at the eye; a fixed axis then
      // keeps the ribbon's width.
      if (side == Vec3(0)) side = Vec3(0, 1, 0);
      Vec3 off = side * (w[i] * 0.5f);
      // Runs by index, not by length: five points get 0, 0.25, 0.5, 0.75 and 1 however far apart
      // they are. n is at least 2 here, so the divisor is not zero.
      float u = static_cast<float>(i) / static_cast<float>(n - 1);
      mesh.vertices.push_back({pts[i] - off, toEye, {u, 0}, col[i]});
      mesh.vertices.push_back({pts[i] + off, toEye, {u, 1}, col[i]});
    }
    for (uint32_t i = 0; i + 1 < n; ++i) {
      // Point i owns vertices 2i and 2i + 1, one on each edge. For i = 1 the triangles are 2, 4, 5
      // and 2, 5, 3. The vertex order above must stay in step with this.
      uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
      mesh.indices.insert(mesh.indices.end(), {a, c, d, a, d, b});
    }
  }
  mesh.MarkChanged();
}

// A negative count empties the line. Growing two points to four repeats the second one twice, so
// those segments have no length until SetPosition moves them.
void LineRenderer::SetPositionCount(int n) {
  n = std::max(n, 0);
  Vec3 fill = positions_.empty() ? Vec3(0) : positions_.back();
  positions_.resize(static_cast<size_t>(n), fill);
}

// An index outside the current count is ignored and does not grow the line, so SetPositionCount
// has to come first.
void LineRenderer::SetPosition(int index, const Vec3& p) {
  if (index < 0 || index >= positionCount()) return;
  positions_[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vec3(0);
  return positions_[static_cast<size_t>(index)];
}

const Material* LineRenderer::defaultMaterial() const { return DefaultLineMaterial(); }

Bounds LineRenderer::bounds() const {
  std::vector<Vec3> pts = positions_;
  if (!useWorldSpace)
    for (auto& p : pts) p = transform().TransformPoint(p);
  return PointBounds(pts, std::max(startWidth, endWidth));
}

void LineRenderer::Collect(const Camera& camera, DrawList& out) {
  if (positions_.size() < 2) return;
  std::vector<Vec3> pts = positions_;
  if (!useWorldSpace)
    for (auto& p : pts) p = transform().TransformPoint(p);
  std::vector<float> widths;
  std::vector<Color> colors;
  size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0;
    widths.push_back(LerpUnclamped(startWidth, endWidth, t));
    colors.push_back(Lerp(startColor, endColor, t));
  }
  BuildRibbon(mesh_, pts, widths, colors, camera.transform().position(), loop);
  // The points are already in world space here, which is why the item below carries an identity
  // matrix.
  out.Add({.mesh = &mesh_,
           .model = Mat4(1),
           .material = drawMaterial(0),
           .sortingOrder = sortingOrder,
           .twoSided = true});
}

Vec3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vec3(0);
  return points_[static_cast<size_t>(index)].position;
}

std::vector<Vec3> TrailRenderer::GetPositions() const {
  std::vector<Vec3> out;
  out.reserve(points_.size());
  for (const auto& p : points_) out.push_back(p.position);
  return out;
}

// Adds the point whatever its distance from the last one; LateUpdate does that check itself.
// Points must go in at the back with the current time, because expiry relies on their age order.
void TrailRenderer::AddPosition(const Vec3& p) { points_.push_back({p, Time::time()}); }

// Starting empty avoids a streak from where the object was when it was disabled.
void TrailRenderer::OnEnable() { points_.clear(); }

void TrailRenderer::LateUpdate() {
  double now = Time::time();
  // The oldest point is in front, so the loop can stop at the first one young enough. With time =
  // 0.5 and now = 10, a point born at 9.4 goes and one born at 9.6 stays.
  while (!points_.empty() && now - points_.front().born > static_cast<double>(time))
    points_.pop_front();
  if (!emitting) return;
  Vec3 pos = transform().position();
  if (points_.empty() || Distance(points_.back().position, pos) >= minVertexDistance)
    AddPosition(pos);
}

const Material* TrailRenderer::defaultMaterial() const { return DefaultLineMaterial(); }

Bounds TrailRenderer::bounds() const {
  std::vector<Vec3> pts = GetPositions();
  // Collect may extend the streak to the object's current position, so the bounds have to cover it
  // too.
  pts.push_back(transform().position());
  return PointBounds(pts, std::max(startWidth, endWidth));
}

void TrailRenderer::Collect(const Camera& camera, DrawList& out) {
  if (points_.empty()) return;
  std::vector<Vec3> pts = GetPositions();
  Vec3 head = transform().position();
  // The last recorded point can lag behind the object by nearly minVertexDistance, and the head
  // closes that gap. It is left out when it practically coincides with that point, which would
  // give a segment without direction.
  if (emitting && Distance(pts.back(), head) > 1e-4f) pts.push_back(head);
  if (pts.size() < 2) return;
  // Width and colour run from the oldest point (end values) to the head (start values).
  std::vector<float> widths;
  std::vector<Color> colors;
  size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n - 1);
    // The arguments are swapped compared with LineRenderer because index 0 is the tail: widths of
    // 0.2 at the start and 0 at the end give 0, 0.1, 0.2 over three points.
    widths.push_back(LerpUnclamped(endWidth, startWidth, t));
    colors.push_back(Lerp(endColor, startColor, t));
  }
  BuildRibbon(mesh_, pts, widths, colors, camera.transform().position(), false);
  out.Add({.mesh = &mesh_,
           .model = Mat4(1),
           .material = drawMaterial(0),
           .sortingOrder = sortingOrder,
           .twoSided = true});
}

}  // namespace engine
