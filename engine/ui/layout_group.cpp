#include "engine/ui/layout_group.h"

#include <algorithm>
#include <vector>

#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_internal.h"

namespace engine::ui {

void HorizontalLayoutGroup::OnEnable() { LiveList<HorizontalLayoutGroup>::Add(this); }
void HorizontalLayoutGroup::OnDisable() { LiveList<HorizontalLayoutGroup>::Remove(this); }

void HorizontalLayoutGroup::Arrange() {
  auto* self = GetComponent<RectTransform>();
  if (!self) return;
  std::vector<RectTransform*> kids;
  for (const auto& ch : gameObject().children())
    if (ch->activeSelf() && !ch->IsDestroyed())
      if (auto* r = ch->GetComponent<RectTransform>()) kids.push_back(r);
  if (reverseArrangement) std::reverse(kids.begin(), kids.end());
  if (kids.empty()) return;

  Rect area = self->rect();
  float innerW = area.width - padding.left - padding.right;
  float innerH = area.height - padding.top - padding.bottom;
  float gaps = spacing * static_cast<float>(kids.size() - 1);

  std::vector<Vec2> sizes;
  float total = 0;
  for (RectTransform* k : kids) {
    // Children are placed by their top-left corner, so their size is their sizeDelta.
    Vec2 s = k->sizeDelta();
    if (childControlHeight || childForceExpandHeight) s.y = innerH;
    sizes.push_back(s);
    total += s.x;
  }
  if (childForceExpandWidth || childControlWidth) {
    float each = std::max(0.0f, (innerW - gaps) / static_cast<float>(kids.size()));
    if (childForceExpandWidth || total > innerW - gaps)
      for (Vec2& s : sizes)
        s.x = childForceExpandWidth ? each : s.x * (innerW - gaps) / std::max(total, 1e-6f);
    total = 0;
    for (const Vec2& s : sizes) total += s.x;
  }
  float rowW = total + gaps;
  int col = childAlignment % 3, row = childAlignment / 3;
  float x = padding.left + (innerW - rowW) * (col * 0.5f);
  for (size_t i = 0; i < kids.size(); ++i) {
    RectTransform* k = kids[i];
    Vec2 s = sizes[i];
    float y = -padding.top - (innerH - s.y) * (row * 0.5f);
    k->SetAnchors({0, 1}, {0, 1});
    k->SetSizeDelta(s);
    Vec2 pivot = k->pivot();
    k->SetAnchoredPosition({x + s.x * pivot.x, y - s.y * (1 - pivot.y)});
    x += s.x + spacing;
  }
}

namespace {

// Everything a layout pass reads, as counters and values: widgets' rectangles, the tree
// (activation, parents, components, destruction), any transform (a widget moved by hand is
// put back), the screen, the canvases' scales and the row groups' settings.
struct LayoutInputs {
  uint64_t transforms = 0, rects = 0, structure = 0;
  int screenW = 0, screenH = 0;
  float scales = 0, groups = 0;
  bool operator==(const LayoutInputs&) const = default;
};

LayoutInputs ReadLayoutInputs(const std::vector<Ref<HorizontalLayoutGroup>>& groups) {
  LayoutInputs in{Transform::globalVersion(), RectTransform::changes(),
                  SceneObject::structureVersion(), Screen::width(), Screen::height()};
  for (Canvas* c : Canvas::ActiveCanvases()) in.scales = in.scales * 31.0f + c->scaleFactor();
  for (const auto& g : groups) {
    if (!g) continue;
    const HorizontalLayoutGroup& h = *g;
    const float fields[] = {
        h.padding.left,
        h.padding.right,
        h.padding.top,
        h.padding.bottom,
        h.spacing,
        static_cast<float>(h.childAlignment),
        static_cast<float>(h.childControlWidth + 2 * h.childControlHeight +
                           4 * h.childForceExpandWidth + 8 * h.childForceExpandHeight +
                           16 * h.reverseArrangement)};
    for (float f : fields) in.groups = in.groups * 31.0f + f;
  }
  return in;
}

// The inputs after the last pass, and whether that pass changed nothing: a pass over the
// same inputs would change nothing again.
LayoutInputs settledInputs;
bool settled = false;

}  // namespace

void ApplyLayout() {
  const auto groups = LiveList<HorizontalLayoutGroup>::Snapshot();
  const LayoutInputs before = ReadLayoutInputs(groups);
  if (settled && before == settledInputs) return;
  for (auto& g : groups)
    if (g && g->isActiveAndEnabled()) g->Arrange();
  for (Canvas* c : Canvas::ActiveCanvases()) {
    // A root canvas's Transform maps canvas units to screen pixels, so Transform::position
    // of a widget reads in pixels.
    Transform& t = c->gameObject().transform();
    if (!t.parent()) {
      float s = c->scaleFactor();
      Vec3 pos{Screen::width() * 0.5f, Screen::height() * 0.5f, t.localPosition().z};
      if (t.localPosition() != pos) t.SetLocalPosition(pos);
      if (t.localScale() != Vec3(s, s, 1)) t.SetLocalScale({s, s, 1});
    }
    for (const auto& ch : c->gameObject().children())
      if (ch->activeSelf())
        if (auto* r = ch->GetComponent<RectTransform>()) r->SyncTransforms();
  }
  settledInputs = ReadLayoutInputs(groups);
  settled = settledInputs == before;
}

}  // namespace engine::ui
