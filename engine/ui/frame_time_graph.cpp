/*
 * Turns the current Runtime's recent frame times into quads each time the mesh is built, keeping
 * no samples of its own. The backdrop is appended first, then the bars, then the budget line.
 */
#include "engine/ui/frame_time_graph.h"

#include <algorithm>

#include "engine/platform/runtime.h"

namespace engine::ui {

namespace {
constexpr float kBudgetMs = 1000.0f / 60.0f;
}

void FrameTimeGraph::OnCreate() {
  Graphic::OnCreate();
  SetRaycastTarget(false);
}

void FrameTimeGraph::PopulateMesh(UiMesh& mesh, const WidgetFrame& frame) const {
  mesh.SetTexture(nullptr);
  if (!Runtime::HasCurrent()) return;
  const Rect& r = frame.rect;
  if (r.width <= 0 || r.height <= 0) return;
  const Affine2& m = frame.toScreen;
  const float alpha = drawColor().a;
  auto quad = [&](float x0, float y0, float x1, float y1, Color c) {
    c.a *= alpha;
    auto v = [&](float x, float y) { return UiVertex{m.Apply({x, y}), {0, 0}, c}; };
    mesh.AddQuad(v(x0, y0), v(x0, y1), v(x1, y1), v(x1, y0));
  };
  quad(r.x, r.y, r.x + r.width, r.y + r.height, Color{0, 0, 0, 0.45f});
  const auto recent = Runtime::Current().frameStats().Recent();
  const float barWidth = r.width / static_cast<float>(recent.size());
  // A fullScaleMs of zero or less falls back to two budgets, which also keeps the divisions below
  // off zero.
  const float scale = fullScaleMs > 0 ? fullScaleMs : 2 * kBudgetMs;
  for (size_t i = 0; i < recent.size(); ++i) {
    const float ms = recent[i];
    // A skipped sample leaves a gap, because x comes from the index.
    if (ms <= 0) continue;
    // With a scale of 33.4, a 20 ms frame reaches about 0.6 of the height and a 50 ms frame is cut
    // to 1.
    const float h = std::min(ms / scale, 1.0f) * r.height;
    const Color c = ms <= kBudgetMs       ? Color{0.3f, 0.9f, 0.4f, 0.9f}
                    : ms <= 2 * kBudgetMs ? Color{1.0f, 0.75f, 0.2f, 0.9f}
                                          : Color{1.0f, 0.3f, 0.25f, 0.9f};
    const float x = r.x + static_cast<float>(i) * barWidth;
    quad(x, r.y, x + std::max(barWidth - 1.0f, 1.0f), r.y + h, c);
  }
  const float budgetY = r.y + std::min(kBudgetMs / scale, 1.0f) * r.height;
  quad(r.x, budgetY - 1, r.x + r.width, budgetY + 1, Color{1, 1, 1, 0.6f});
}

}  // namespace engine::ui
