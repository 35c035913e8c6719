/*
 * Scales canvases to the screen, flattens their widget trees into draw lists and keeps track of
 * the enabled ones. Size, rectangle and screen transform all derive from scaleFactor, which reads
 * the screen on each call, so a resize needs no refresh here. OnEnable and OnDisable keep the
 * shared registry that ActiveCanvases sorts.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

namespace {

std::vector<Ref<Canvas>>& Registry() {
  static std::vector<Ref<Canvas>> list;
  return list;
}

}  // namespace

float Canvas::scaleFactor() const {
  float sw = static_cast<float>(std::max(1, Screen::width()));
  float sh = static_cast<float>(std::max(1, Screen::height()));
  // Blending logarithms balances opposite ratios: with match 0.5, twice the reference width and
  // half its height give 1 + (-1 - 1) * 0.5 = 0, a scale of 1.
  float lw = std::log2(sw / referenceResolution_.x);
  float lh = std::log2(sh / referenceResolution_.y);
  return std::exp2(lw + (lh - lw) * match_);
}

Vec2 Canvas::size() const {
  float s = scaleFactor();
  return {Screen::width() / s, Screen::height() / s};
}

Rect Canvas::rect() const {
  Vec2 sz = size();
  return {-sz.x * 0.5f, -sz.y * 0.5f, sz.x, sz.y};
}

Affine2 Canvas::ToScreen() const {
  float s = scaleFactor();
  return {{s, 0}, {0, s}, {Screen::width() * 0.5f, Screen::height() * 0.5f}};
}

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() const {
  std::vector<Graphic*> out;
  VisitGraphics([&](Graphic& g, const WidgetFrame&) { out.push_back(&g); });
  return out;
}

UiDrawList Canvas::BuildDrawList() const {
  UiDrawList list;
  UiMesh mesh;
  VisitGraphics([&](Graphic& g, const WidgetFrame& f) {
    // A fully transparent graphic changes no pixel; some cover the whole screen to catch
    // presses (a tap-to-skip area), and blending them costs a full-screen pass.
    if (g.drawColor().a <= 0) return;
    mesh.Clear();
    g.PopulateMesh(mesh, f);
    list.Append(mesh);
  });
  return list;
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
  auto& reg = Registry();
  // Drops refs that have gone null, because the loop below dereferences each entry.
  std::erase_if(reg, [](const Ref<Canvas>& c) { return !c; });
  std::vector<Canvas*> out;
  for (const auto& c : reg)
    if (c->isActiveAndEnabled()) out.push_back(c.Get());
  // A stable sort leaves canvases of equal order as they stand in the registry; disabling and
  // enabling one again moves it behind its equals.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder() < b->sortingOrder();
  });
  return out;
}

void Canvas::OnEnable() {
  auto& reg = Registry();
  if (std::find(reg.begin(), reg.end(), Ref<Canvas>(this)) == reg.end()) reg.push_back(this);
}

void Canvas::OnDisable() { std::erase(Registry(), Ref<Canvas>(this)); }

}  // namespace engine::ui
