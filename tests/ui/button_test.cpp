#include "engine/core/time.h"

#include "ui_fixture.h"

namespace uitest {
namespace {

bool Near(const Color& a, const Color& b, float tol = 1e-3f) {
  return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol &&
         std::fabs(a.a - b.a) < tol;
}

ColorBlock Block() {
  ColorBlock c;
  c.normalColor = {1, 1, 1, 1};
  c.highlightedColor = {0.9f, 0.9f, 0.9f, 1};
  c.pressedColor = {0.5f, 0.5f, 0.5f, 1};
  c.selectedColor = {0.8f, 0.8f, 1, 1};
  c.disabledColor = {0.4f, 0.4f, 0.4f, 0.5f};
  c.colorMultiplier = 1;
  c.fadeDuration = 0.1f;
  return c;
}

// The pressed look fades in over the fade duration on real time, so it also shows while
// the game is in slow motion or stopped; the tint multiplies the image's own colour.
TEST_F(UiTest, PressedTintFadesInOnRealTime) {
  Button* b = AddButton("b", {0, 0}, {200, 200});
  b->SetColors(Block());
  auto* img = b->GetComponent<Image>();
  img->SetColor({1, 0, 0, 1});
  world.Step();
  Time::SetTimeScale(0);
  world.PointerDown(ScreenAt({0, 0}));
  world.Step();
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Pressed);
  EXPECT_TRUE(img->isFading());
  world.StepSeconds(0.15);
  EXPECT_TRUE(Near(img->tint(), {0.5f, 0.5f, 0.5f, 1}));
  EXPECT_TRUE(Near(img->drawColor(), {0.5f, 0, 0, 1}));
  EXPECT_TRUE(Near(img->color(), {1, 0, 0, 1}));  // game colour untouched
  world.PointerUp(ScreenAt({0, 0}));
  world.StepSeconds(0.2);
  // After a click the button holds the selection until the next press elsewhere.
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Selected);
  EXPECT_TRUE(Near(img->tint(), {0.8f, 0.8f, 1, 1}));
  Tap(ScreenAt({600, 300}));
  world.StepSeconds(0.2);
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Normal);
  EXPECT_TRUE(Near(img->tint(), {1, 1, 1, 1}));
  Time::SetTimeScale(1);
}

TEST_F(UiTest, DisabledTintAndColourMultiplier) {
  Button* b = AddButton("b", {0, 0}, {200, 200});
  ColorBlock c = Block();
  c.colorMultiplier = 2;
  c.fadeDuration = 0;
  b->SetColors(c);
  b->SetInteractable(false);
  auto* img = b->GetComponent<Image>();
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Disabled);
  EXPECT_TRUE(Near(img->tint(), {0.8f, 0.8f, 0.8f, 1.0f}));
}

TEST_F(UiTest, ClickSignalAddsAndRemovesHandlers) {
  struct Listener : Component {
    int n = 0;
    void OnClick() { ++n; }
  };
  Button* b = AddButton("b", {0, 0}, {200, 200});
  auto* l = b->gameObject().AddComponent<Listener>();
  b->onClick.Add(l, &Listener::OnClick);
  b->onClick.Add(l, &Listener::OnClick);
  Tap(ScreenAt({0, 0}));
  EXPECT_EQ(l->n, 2);
  b->onClick.Remove(l, &Listener::OnClick);  // one of the two
  Tap(ScreenAt({0, 0}));
  EXPECT_EQ(l->n, 3);
  b->onClick.Clear();
  Tap(ScreenAt({0, 0}));
  EXPECT_EQ(l->n, 3);
  EXPECT_EQ(clicks, "b;b;");
  // An inactive button cannot be pressed from code either.
  b->onClick.Add(l, &Listener::OnClick);
  b->gameObject().SetActive(false);
  b->Press();
  EXPECT_EQ(l->n, 3);
}

// A derived button can tint several graphics by overriding the state transition.
TEST_F(UiTest, DerivedButtonTintsEveryGraphic) {
  struct MultiTint : Button {
    std::vector<Graphic*> graphics;
    std::vector<SelectionState> seen;
    void DoStateTransition(SelectionState s, bool instant) override {
      seen.push_back(s);
      for (Graphic* g : graphics)
        g->CrossFadeColor(StateTint(s), instant ? 0 : colors().fadeDuration, true, true);
    }
  };
  Image* face = AddImage("face", {0, 0}, {200, 200});
  auto* b = face->gameObject().AddComponent<MultiTint>();
  Image* a = AddImage("a", {0, 0}, {50, 50}, &face->gameObject());
  Text* t = CreateWidget("t", &face->gameObject())->AddComponent<Text>();
  b->graphics = {a, t};
  ColorBlock c = Block();
  c.fadeDuration = 0;
  b->SetColors(c);
  world.PointerDown(ScreenAt({0, 0}));
  world.Step();
  EXPECT_TRUE(Near(a->tint(), c.pressedColor));
  EXPECT_TRUE(Near(t->tint(), c.pressedColor));
  ASSERT_FALSE(b->seen.empty());
  EXPECT_EQ(b->seen.back(), SelectionState::Pressed);
}

}  // namespace
}  // namespace uitest
