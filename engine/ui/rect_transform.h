#pragma once
// The rectangle of an interface widget, laid out inside its parent's rectangle.
//
// Anchors (0..1 of the parent rectangle) pin the widget's corners; the pivot (0..1 of the
// widget) is the point that `anchoredPosition` places, measured from the anchor reference
// point; `sizeDelta` is the size beyond the anchors' span. The object's Transform keeps
// rotation and scale (and z); its local position is derived from the fields here, so move
// widgets through this component, not through the Transform. Screen coordinates are
// pixels with the origin at the bottom left, as pointer positions are.

#include <array>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine::ui {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left corner
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Local-to-screen mapping of a widget: screen = a * x + b * y + t.
struct Affine2 {
  Vec2 a{1, 0}, b{0, 1}, t{0, 0};
  Vec2 Apply(Vec2 p) const { return a * p.x + b * p.y + t; }
  Affine2 operator*(const Affine2& o) const { return {Dir(o.a), Dir(o.b), Apply(o.t)}; }
  Vec2 Dir(Vec2 d) const { return a * d.x + b * d.y; }
  // False when the mapping is degenerate (a zero scale).
  bool Invert(Vec2 screen, Vec2& local) const;
};

// Where a widget stands: its rectangle in its own local units, the map from those units
// to screen pixels, and the canvas's pixels per unit. Computed from the parent's frame,
// so a walk down the tree works each out once.
struct WidgetFrame {
  Rect rect;
  Affine2 toScreen;
  float pixelsPerUnit = 1.0f;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vec2 v) { Set(anchorMin_, v); }
  void SetAnchorMax(Vec2 v) { Set(anchorMax_, v); }
  void SetAnchors(Vec2 min, Vec2 max) {
    Set(anchorMin_, min);
    Set(anchorMax_, max);
  }
  void SetPivot(Vec2 v) { Set(pivot_, v); }
  void SetAnchoredPosition(Vec2 v) { Set(anchoredPosition_, v); }
  void SetSizeDelta(Vec2 v) { Set(sizeDelta_, v); }
  // Bumped by every change of any widget's anchors, pivot, position or size.
  static uint64_t changes() { return changes_; }

  // Edges relative to the anchors: offsetMin is the bottom-left corner's offset from the
  // anchorMin point, offsetMax the top-right corner's offset from the anchorMax point.
  // Setting one keeps the opposite corner in place.
  Vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
  Vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2(1) - pivot_); }
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  // Both horizontal offsets (left and right edge) at once.
  void SetHorizontalOffsets(float left, float right);

  // Size and local rectangle (relative to the pivot) in the parent's units.
  Vec2 size() const;
  Rect rect() const;
  // Sets the size along one axis (0 = x, 1 = y) regardless of the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // Position of the pivot relative to the parent's pivot (z from the Transform).
  Vec3 localPosition() const;
  void SetLocalPosition(Vec3 p);

  // Local units to screen pixels, through every parent up to the canvas.
  Affine2 LocalToScreen() const;
  // This widget's frame, from its parents up to the canvas.
  WidgetFrame Frame() const;
  // This widget's frame inside a parent frame (no lookups: for walks down the tree).
  WidgetFrame FrameIn(const WidgetFrame& parent) const;
  // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> GetWorldCorners() const;
  // Axis-aligned screen rectangle around the corners.
  Rect screenRect() const;
  bool ContainsScreenPoint(Vec2 screenPoint) const;
  // Screen point to local units; false when the widget has no area.
  bool ScreenToLocal(Vec2 screenPoint, Vec2& local) const;

  // The canvas this widget belongs to (nearest in its parents, itself included).
  Canvas* canvas() const;
  // Writes the derived local positions into the Transforms of this widget and its
  // children, so Transform::position reads screen pixels too.
  void SyncTransforms();
  void SyncTransforms(const WidgetFrame& parent);

 private:
  // The parent's frame (the screen outside any canvas).
  WidgetFrame ParentFrame() const;
  Vec2 PivotPositionIn(const Rect& parentRect) const;

  void Set(Vec2& field, Vec2 v) {
    if (field == v) return;
    field = v;
    ++changes_;
  }
  static inline uint64_t changes_ = 0;

  Vec2 anchorMin_{0.5f};
  Vec2 anchorMax_{0.5f};
  Vec2 pivot_{0.5f};
  Vec2 anchoredPosition_{0};
  Vec2 sizeDelta_{100, 100};
};

// The RectTransform of an object, added when missing.
RectTransform& EnsureRect(SceneObject& obj);
// The frame of a child object inside `parent`: its RectTransform's, or the parent's
// rectangle carried through a plain Transform.
WidgetFrame ChildFrame(const SceneObject& child, const WidgetFrame& parent);

}  // namespace engine::ui
