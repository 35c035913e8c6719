#pragma once
// Lines through world points, drawn as camera-facing ribbons; and trails, lines that
// follow their object and fade out point by point.

#include <deque>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
 public:
  // Points are in world space unless useWorldSpace is off (then in the object's space).
  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor;
  Color endColor;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Grows with copies of the last point (or the origin), or drops points from the end.
  void SetPositionCount(int n);
  void SetPosition(int index, const Vec3& p);
  Vec3 GetPosition(int index) const;
  void SetPositions(std::vector<Vec3> points) { positions_ = std::move(points); }
  const std::vector<Vec3>& positions() const { return positions_; }
  void SetWidth(float w) { startWidth = endWidth = w; }
  void SetColor(const Color& c) { startColor = endColor = c; }

  Bounds bounds() const override;
  void Collect(const Camera& camera, DrawList& out) override;

 protected:
  const Material* defaultMaterial() const override;

 private:
  std::vector<Vec3> positions_;
  Mesh mesh_;
};

// A streak behind a moving object: LateUpdate records the object's position whenever it
// has moved minVertexDistance from the last point; points older than `time` seconds
// (scaled game time) are dropped. Index 0 is the oldest point; the object's current
// position is the end of the streak as drawn.
class TrailRenderer : public Renderer {
 public:
  float time = 0.5f;
  float minVertexDistance = 0.1f;
  float startWidth = 0.2f;  // at the object
  float endWidth = 0.0f;    // at the oldest point
  Color startColor;
  Color endColor = Color{1, 1, 1, 0};
  // Off: no new points; the existing ones still age out.
  bool emitting = true;

  int positionCount() const { return static_cast<int>(points_.size()); }
  Vec3 GetPosition(int index) const;
  std::vector<Vec3> GetPositions() const;
  void AddPosition(const Vec3& p);
  void Clear() { points_.clear(); }

  void OnEnable() override;
  void LateUpdate() override;
  Bounds bounds() const override;
  void Collect(const Camera& camera, DrawList& out) override;

 protected:
  const Material* defaultMaterial() const override;

 private:
  struct Point {
    Vec3 position;
    double born;
  };
  std::deque<Point> points_;
  Mesh mesh_;
};

// Builds a camera-facing ribbon through `points` into `mesh` (shared by lines and trails).
void BuildRibbon(Mesh& mesh, const std::vector<Vec3>& points, const std::vector<float>& widths,
                 const std::vector<Color>& colors, const Vec3& cameraPosition, bool loop);

}  // namespace engine
