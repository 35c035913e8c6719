#pragma once
// A headless runtime with the interface module and one canvas, plus small builders.

#include <string>

#include <gtest/gtest.h>

#include "engine/platform/input.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;
// The widget, not the renderer's picture of the same name.
using engine::ui::Image;

inline RectTransform* Place(SceneObject* o, Vec2 anchor, Vec2 pos, Vec2 size,
                            Vec2 pivot = Vec2(0.5f)) {
  auto& r = EnsureRect(*o);
  r.SetAnchors(anchor, anchor);
  r.SetPivot(pivot);
  r.SetAnchoredPosition(pos);
  r.SetSizeDelta(size);
  return &r;
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(1920, 1080);
    canvasObj = CreateObject("Canvas");
    canvas = canvasObj->AddComponent<Canvas>();
  }
  void TearDown() override { Screen::SetSize(1920, 1080); }

  engine::ui::Image* AddImage(const std::string& name, Vec2 pos, Vec2 size,
                              SceneObject* parent = nullptr) {
    SceneObject* o = CreateWidget(name, parent ? parent : canvasObj);
    Place(o, Vec2(0.5f), pos, size);
    return o->AddComponent<engine::ui::Image>();
  }
  Button* AddButton(const std::string& name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr) {
    engine::ui::Image* img = AddImage(name, pos, size, parent);
    auto* b = img->gameObject().AddComponent<Button>();
    b->onClick.Add([this, name] { clicks += name + ";"; });
    return b;
  }
  // Screen point of a canvas point given relative to the canvas centre (1080 high).
  Vec2 ScreenAt(Vec2 canvasPoint) const { return canvas->ToScreen().Apply(canvasPoint); }
  void Tap(Vec2 screen) {
    world.PointerDown(screen);
    world.Step();
    world.PointerUp(screen);
    world.Step();
  }

  TestWorld world{{.physics = false}};
  SceneObject* canvasObj = nullptr;
  Canvas* canvas = nullptr;
  std::string clicks;
};

}  // namespace uitest
