// Cost of the interface per frame with a busy screen: a HUD and an open shop page,
// about 400 widgets (panels, images, texts, buttons, a row layout).

#include <benchmark/benchmark.h>

#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace {

using namespace engine;
using namespace engine::ui;
using engine::ui::Image;

struct BusyScreen {
  TestWorld tw{{.physics = false}};
  Canvas* canvas = nullptr;
  BusyScreen() {
    SceneObject* root = CreateObject("Canvas");
    canvas = root->AddComponent<Canvas>();
    SpritePtr panel = SpriteLibrary::Default().Get("panel");
    SpritePtr heart = SpriteLibrary::Default().Get("heart_full");
    for (int p = 0; p < 8; ++p) {
      SceneObject* page = CreateWidget("page", root);
      auto& pr = EnsureRect(*page);
      pr.SetAnchoredPosition({-700.0f + p * 200, 0});
      pr.SetSizeDelta({180, 900});
      auto* frame = page->AddComponent<Image>();
      frame->SetSprite(panel);
      frame->SetType(ImageType::Sliced);
      page->AddComponent<HorizontalLayoutGroup>()->spacing = 4;
      for (int c = 0; c < 12; ++c) {
        SceneObject* cell = CreateWidget("cell", page);
        EnsureRect(*cell).SetSizeDelta({40, 40});
        cell->AddComponent<Image>()->SetSprite(heart);
        cell->AddComponent<Button>();
        SceneObject* label = CreateWidget("label", cell);
        auto* t = label->AddComponent<Text>();
        t->SetText(c % 2 ? "关卡 3" : "12/50");
        t->SetFontSize(24);
        SceneObject* ring = CreateWidget("ring", cell);
        auto* r = ring->AddComponent<Image>();
        r->SetType(ImageType::Filled);
        r->SetFillAmount(0.3f + 0.05f * c);
      }
    }
    tw.Step();
  }
};

void BM_UiFrameLayoutAndHitTest(benchmark::State& state) {
  BusyScreen s;
  Vec2 p{900, 500};
  // One widget moves every frame (something on a busy screen always does), so the layout
  // is worked out in full rather than found unchanged.
  auto& moving = EnsureRect(*s.canvas->gameObject().children().front());
  float nudge = 1;
  for (auto _ : state) {
    moving.SetAnchoredPosition(moving.anchoredPosition() + Vec2(nudge, 0));
    nudge = -nudge;
    s.tw.Step();
    benchmark::DoNotOptimize(EventSystem::RaycastAll(p));
  }
}
BENCHMARK(BM_UiFrameLayoutAndHitTest)->Unit(benchmark::kMicrosecond);

void BM_UiBuildDrawList(benchmark::State& state) {
  BusyScreen s;
  size_t tris = 0;
  for (auto _ : state) {
    UiDrawList list = s.canvas->BuildDrawList();
    tris = list.TriangleCount();
    benchmark::DoNotOptimize(tris);
  }
  state.counters["triangles"] = static_cast<double>(tris);
}
BENCHMARK(BM_UiBuildDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
