/*
 * Works out where widgets stand from anchors, pivot and offsets. A frame pairs a rectangle, with
 * its origin at the pivot, with a map to screen pixels; Frame gets it by recursing up through
 * ParentFrame to a Canvas or the screen, and no result is stored here. SyncTransforms goes the
 * other way, handing each frame down and writing the pivot positions into the Transforms.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

// Solves s = t + a * x + b * y. With a = (2, 0), b = (0, 2) and t = (10, 10), the point (14, 16)
// gives (2, 3). A collapsed map, such as one with zero scale, returns false and leaves `local`
// untouched.
bool Affine2::Invert(Vec2 s, Vec2& local) const {
  float det = a.x * b.y - b.x * a.y;
  if (std::fabs(det) < 1e-12f) return false;
  Vec2 d = s - t;
  local = {(d.x * b.y - b.x * d.y) / det, (a.x * d.y - d.x * a.y) / det};
  return true;
}

namespace {

// A Transform's rotation and scale in the canvas plane, placed at `pos`.
Affine2 PlaneAffine(const Transform& tr, Vec2 pos) {
  Vec3 s = tr.localScale();
  const Quat& q = tr.localRotation();
  if (q.x == 0 && q.y == 0 && q.z == 0) return {{s.x, 0}, {0, s.y}, pos};
  Vec3 ax = q * Vec3(s.x, 0, 0);
  Vec3 ay = q * Vec3(0, s.y, 0);
  // Dropping z flattens the turned axes onto the canvas: a 60 degree turn about y halves the
  // width.
  return {Vec2(ax), Vec2(ay), pos};
}

}  // namespace

RectTransform& EnsureRect(SceneObject& obj) {
  if (auto* r = obj.GetComponent<RectTransform>()) return *r;
  return *obj.AddComponent<RectTransform>();
}

// A child without a RectTransform passes on its parent's rectangle, moved, turned and scaled by
// its own Transform.
WidgetFrame ChildFrame(const SceneObject& child, const WidgetFrame& parent) {
  if (auto* r = child.GetComponent<RectTransform>()) return r->FrameIn(parent);
  const Transform& t = child.transform();
  return {parent.rect, parent.toScreen * PlaneAffine(t, Vec2(t.localPosition())),
          parent.pixelsPerUnit};
}

WidgetFrame RectTransform::ParentFrame() const {
  // Plain objects between this widget and its nearest framed ancestor carry that frame.
  std::vector<const SceneObject*> plain;
  WidgetFrame f{
      {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, {}, 1.0f};
  for (SceneObject* p = gameObject().parent(); p; p = p->parent()) {
    // Tested before RectTransform, because a canvas takes its frame from the Canvas even when it
    // has both.
    if (auto* c = p->GetComponent<Canvas>()) {
      f = {c->rect(), c->ToScreen(), c->scaleFactor()};
      break;
    }
    if (auto* r = p->GetComponent<RectTransform>()) {
      f = r->Frame();
      break;
    }
    // Gathered innermost first, so the loop below runs backwards to apply the outermost map first.
    plain.push_back(p);
  }
  // Outside any canvas the screen itself is the frame.
  for (auto it = plain.rbegin(); it != plain.rend(); ++it) f = ChildFrame(**it, f);
  return f;
}

WidgetFrame RectTransform::Frame() const {
  if (auto* c = GetComponent<Canvas>()) return {c->rect(), c->ToScreen(), c->scaleFactor()};
  return FrameIn(ParentFrame());
}

Vec2 RectTransform::PivotPositionIn(const Rect& pr) const {
  Vec2 amin = pr.min() + anchorMin_ * pr.size();
  Vec2 amax = pr.min() + anchorMax_ * pr.size();
  // In a parent 200 wide starting at 0, anchors 0 and 1, pivot 0.5 and an offset of 10 put the
  // pivot at 110.
  return amin + (amax - amin) * pivot_ + anchoredPosition_;
}

WidgetFrame RectTransform::FrameIn(const WidgetFrame& parent) const {
  const Rect& pr = parent.rect;
  // Anchors 0.25 and 0.75 in a width of 200 span 100, and a sizeDelta of 20 makes it 120; with
  // pivot 0.5 the rectangle then starts at -60.
  Vec2 s = pr.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
  Rect own{-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
  return {own, parent.toScreen * PlaneAffine(transform(), PivotPositionIn(pr)),
          parent.pixelsPerUnit};
}

Vec2 RectTransform::size() const { return Frame().rect.size(); }

Rect RectTransform::rect() const { return Frame().rect; }

void RectTransform::SetOffsetMin(Vec2 v) {
  Vec2 d = v - offsetMin();
  Set(sizeDelta_, sizeDelta_ - d);
  // Moves the pivot by just enough to hold the opposite edge still: with d = 10 and pivot 0.5 the
  // size loses 10 and the pivot moves 5, so the far edge stays put.
  Set(anchoredPosition_, anchoredPosition_ + d * (Vec2(1) - pivot_));
}

void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 d = v - offsetMax();
  Set(sizeDelta_, sizeDelta_ + d);
  // Here the lower left edges stay: the growth on the pivot's near side equals the pivot's own
  // move.
  Set(anchoredPosition_, anchoredPosition_ + d * pivot_);
}

void RectTransform::SetHorizontalOffsets(float left, float right) {
  SetOffsetMin({left, offsetMin().y});
  SetOffsetMax({right, offsetMax().y});
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float s) {
  Rect pr = ParentFrame().rect;
  int i = axis == 0 ? 0 : 1;
  Vec2 size = sizeDelta_;
  // FrameIn's size formula solved for sizeDelta: a size of 120 in a parent 300 wide with anchors 0
  // and 1 needs -180.
  size[i] = s - pr.size()[i] * (anchorMax_[i] - anchorMin_[i]);
  Set(sizeDelta_, size);
}

Vec3 RectTransform::localPosition() const {
  float z = transform().localPosition().z;
  // A canvas is reported at the screen's centre, where ApplyLayout places a root canvas.
  if (GetComponent<Canvas>()) return {Screen::width() * 0.5f, Screen::height() * 0.5f, z};
  Vec2 p = PivotPositionIn(ParentFrame().rect);
  return {p.x, p.y, z};
}

void RectTransform::SetLocalPosition(Vec3 p) {
  Vec3 cur = localPosition();
  // Shifts by the difference, leaving the anchors alone. The Transform is written too, so both
  // agree at once and z is kept.
  Set(anchoredPosition_, anchoredPosition_ + (Vec2(p) - Vec2(cur)));
  transform().SetLocalPosition(p);
}

Affine2 RectTransform::LocalToScreen() const { return Frame().toScreen; }

// Corners run lower left, upper left, upper right, lower right in the widget's own axes.
std::array<Vec2, 4> RectTransform::GetWorldCorners() const {
  WidgetFrame f = Frame();
  const Affine2& m = f.toScreen;
  const Rect& r = f.rect;
  return {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.height}),
          m.Apply({r.x + r.width, r.y + r.height}), m.Apply({r.x + r.width, r.y})};
}

// The upright box around the corners, so a rotated widget reports more area than it covers.
Rect RectTransform::screenRect() const {
  auto c = GetWorldCorners();
  Vec2 lo = c[0], hi = c[0];
  for (const Vec2& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ScreenToLocal(Vec2 screenPoint, Vec2& local) const {
  return LocalToScreen().Invert(screenPoint, local);
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
  WidgetFrame f = Frame();
  Vec2 local;
  return f.toScreen.Invert(screenPoint, local) && f.rect.Contains(local);
}

Canvas* RectTransform::canvas() const { return GetComponentInParent<Canvas>(); }

void RectTransform::SyncTransforms() { SyncTransforms(ParentFrame()); }

void RectTransform::SyncTransforms(const WidgetFrame& parent) {
  Vec2 p = PivotPositionIn(parent.rect);
  Vec3 cur = transform().localPosition();
  // Written only on a real change, since ApplyLayout watches a global transform version and a
  // needless write could keep it from settling.
  if (cur.x != p.x || cur.y != p.y) transform().SetLocalPosition({p.x, p.y, cur.z});
  // Hidden widgets are placed when they are shown: every layout pass skips them, and a
  // game's hidden panels outnumber its visible widgets many times over.
  WidgetFrame own = FrameIn(parent);
  // Passing `own` down spares each child the walk back up to the canvas.
  for (const auto& ch : gameObject().children())
    if (ch->activeSelf())
      if (auto* r = ch->GetComponent<RectTransform>()) r->SyncTransforms(own);
}

}  // namespace engine::ui
