#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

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
  Vec3 ax = tr.localRotation() * Vec3(s.x, 0, 0);
  Vec3 ay = tr.localRotation() * Vec3(0, s.y, 0);
  return {Vec2(ax), Vec2(ay), pos};
}

}  // namespace

RectTransform& EnsureRect(SceneObject& obj) {
  if (auto* r = obj.GetComponent<RectTransform>()) return *r;
  return *obj.AddComponent<RectTransform>();
}

void RectTransform::ParentFrame(Rect& parentRect, Affine2& parentToScreen) const {
  Affine2 acc;
  for (SceneObject* p = gameObject().parent(); p; p = p->parent()) {
    if (auto* c = p->GetComponent<Canvas>()) {
      parentRect = c->rect();
      parentToScreen = c->ToScreen() * acc;
      return;
    }
    if (auto* r = p->GetComponent<RectTransform>()) {
      parentRect = r->rect();
      parentToScreen = r->LocalToScreen() * acc;
      return;
    }
    acc = PlaneAffine(p->transform(), Vec2(p->transform().localPosition())) * acc;
  }
  // Outside any canvas the screen itself is the frame.
  parentRect = {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  parentToScreen = acc;
}

Vec2 RectTransform::size() const {
  if (auto* c = GetComponent<Canvas>()) return c->size();
  Rect pr;
  Affine2 unused;
  ParentFrame(pr, unused);
  return pr.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::rect() const {
  if (auto* c = GetComponent<Canvas>()) return c->rect();
  Vec2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::SetOffsetMin(Vec2 v) {
  Vec2 d = v - offsetMin();
  sizeDelta_ -= d;
  anchoredPosition_ += d * (Vec2(1) - pivot_);
}

void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 d = v - offsetMax();
  sizeDelta_ += d;
  anchoredPosition_ += d * pivot_;
}

void RectTransform::SetHorizontalOffsets(float left, float right) {
  SetOffsetMin({left, offsetMin().y});
  SetOffsetMax({right, offsetMax().y});
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float s) {
  Rect pr;
  Affine2 unused;
  ParentFrame(pr, unused);
  int i = axis == 0 ? 0 : 1;
  sizeDelta_[i] = s - pr.size()[i] * (anchorMax_[i] - anchorMin_[i]);
}

Vec3 RectTransform::localPosition() const {
  float z = transform().localPosition().z;
  if (auto* c = GetComponent<Canvas>()) {
    (void)c;
    return {Screen::width() * 0.5f, Screen::height() * 0.5f, z};
  }
  Rect pr;
  Affine2 unused;
  ParentFrame(pr, unused);
  Vec2 amin = pr.min() + anchorMin_ * pr.size();
  Vec2 amax = pr.min() + anchorMax_ * pr.size();
  Vec2 ref = amin + (amax - amin) * pivot_;
  Vec2 p = ref + anchoredPosition_;
  return {p.x, p.y, z};
}

void RectTransform::SetLocalPosition(Vec3 p) {
  Vec3 cur = localPosition();
  anchoredPosition_ += Vec2(p) - Vec2(cur);
  transform().SetLocalPosition(p);
}

Affine2 RectTransform::LocalToScreen() const {
  if (auto* c = GetComponent<Canvas>()) return c->ToScreen();
  Rect pr;
  Affine2 parentToScreen;
  ParentFrame(pr, parentToScreen);
  Vec2 amin = pr.min() + anchorMin_ * pr.size();
  Vec2 amax = pr.min() + anchorMax_ * pr.size();
  Vec2 pos = amin + (amax - amin) * pivot_ + anchoredPosition_;
  return parentToScreen * PlaneAffine(transform(), pos);
}

std::array<Vec2, 4> RectTransform::GetWorldCorners() const {
  Affine2 m = LocalToScreen();
  Rect r = rect();
  return {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.height}), m.Apply({r.x + r.width, r.y + r.height}),
          m.Apply({r.x + r.width, r.y})};
}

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
  Vec2 local;
  return ScreenToLocal(screenPoint, local) && rect().Contains(local);
}

Canvas* RectTransform::canvas() const { return GetComponentInParent<Canvas>(); }

void RectTransform::SyncTransforms() {
  Vec3 p = localPosition();
  if (transform().localPosition() != p) transform().SetLocalPosition(p);
  for (const auto& ch : gameObject().children())
    if (auto* r = ch->GetComponent<RectTransform>()) r->SyncTransforms();
}

}  // namespace engine::ui
