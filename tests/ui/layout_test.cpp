#include "ui_fixture.h"

namespace uitest {
namespace {

struct ScreenCase {
  const char* name;
  int w, h;
};

class LayoutOnScreens : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

constexpr float kTol = 0.01f;

// A widget pinned to the top-right corner stays 20 reference units from both edges, and a
// centred one stays centred, on every aspect; the canvas keeps 1080 units of height.
TEST_P(LayoutOnScreens, CornerAndCentreWidgetsLandWhereAnchored) {
  const ScreenCase& sc = GetParam();
  Screen::SetSize(sc.w, sc.h);
  float s = sc.h / 1080.0f;
  EXPECT_NEAR(canvas->scaleFactor(), s, 1e-5f);
  EXPECT_NEAR(canvas->size().y, 1080.0f, 1e-3f);
  EXPECT_NEAR(canvas->size().x, 1080.0f * sc.w / sc.h, 1e-2f);

  SceneObject* corner = CreateWidget("corner", canvasObj);
  Place(corner, {1, 1}, {-20, -20}, {200, 100}, {1, 1});
  Rect r = EnsureRect(*corner).screenRect();
  EXPECT_NEAR(r.x + r.width, sc.w - 20 * s, kTol);
  EXPECT_NEAR(r.y + r.height, sc.h - 20 * s, kTol);
  EXPECT_NEAR(r.width, 200 * s, kTol);
  EXPECT_NEAR(r.height, 100 * s, kTol);

  SceneObject* bottomLeft = CreateWidget("bottomLeft", canvasObj);
  Place(bottomLeft, {0, 0}, {30, 40}, {100, 100}, {0, 0});
  Rect bl = EnsureRect(*bottomLeft).screenRect();
  EXPECT_NEAR(bl.x, 30 * s, kTol);
  EXPECT_NEAR(bl.y, 40 * s, kTol);

  SceneObject* centre = CreateWidget("centre", canvasObj);
  Place(centre, {0.5f, 0.5f}, {0, 0}, {400, 200});
  Rect c = EnsureRect(*centre).screenRect();
  EXPECT_NEAR(c.center().x, sc.w / 2.0f, kTol);
  EXPECT_NEAR(c.center().y, sc.h / 2.0f, kTol);
  EXPECT_NEAR(c.width, 400 * s, kTol);

  // A full-screen stretch fills the screen exactly.
  SceneObject* full = CreateWidget("full", canvasObj);
  auto& fr = EnsureRect(*full);
  fr.SetAnchors({0, 0}, {1, 1});
  fr.SetSizeDelta({0, 0});
  Rect f = fr.screenRect();
  EXPECT_NEAR(f.x, 0, kTol);
  EXPECT_NEAR(f.width, sc.w, kTol);
  EXPECT_NEAR(f.height, sc.h, kTol);
}

INSTANTIATE_TEST_SUITE_P(Aspects, LayoutOnScreens,
                         ::testing::Values(ScreenCase{"16x9", 1920, 1080},
                                           ScreenCase{"19_5x9", 2340, 1080},
                                           ScreenCase{"19_5x9_hi", 2532, 1170},
                                           ScreenCase{"4x3", 1440, 1080},
                                           ScreenCase{"4x3_small", 1024, 768}),
                         [](const auto& p) { return std::string(p.param.name); });

// Location pictures are stretched across the screen and shifted one screen width per
// index by setting both horizontal offsets; the width is the canvas width at any aspect.
TEST_F(UiTest, HorizontalOffsetsShiftAStretchedPictureByWholeScreens) {
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{2340, 1080}, std::pair{1440, 1080}}) {
    Screen::SetSize(w, h);
    float W = (static_cast<float>(w) / h) / 1.7777778f * 1920.0f;
    SceneObject* pic = CreateWidget("pic", canvasObj);
    auto& r = EnsureRect(*pic);
    r.SetAnchors({0, 0}, {1, 1});
    r.SetSizeDelta({0, 0});
    r.SetHorizontalOffsets(W * 2, W * 2);
    Rect sr = r.screenRect();
    EXPECT_NEAR(sr.x, 2.0f * w, 0.05f) << w << "x" << h;
    EXPECT_NEAR(sr.width, w, 0.05f) << w << "x" << h;
    EXPECT_NEAR(r.offsetMin().x, W * 2, 1e-3f);
    EXPECT_NEAR(r.offsetMax().x, W * 2, 1e-3f);
  }
}

// Offsets, pivot, parent scale and rotation compose; screen and local points round-trip.
TEST_F(UiTest, NestedWidgetsComposePivotScaleAndRotation) {
  SceneObject* panel = CreateWidget("panel", canvasObj);
  Place(panel, {0.5f, 0.5f}, {100, 0}, {400, 400});
  panel->transform().SetLocalScale({2, 2, 1});
  SceneObject* child = CreateWidget("child", panel);
  // Bottom-left corner of the panel, child pivot at its own bottom-left.
  Place(child, {0, 0}, {10, 10}, {50, 20}, {0, 0});
  Rect r = EnsureRect(*child).screenRect();
  // Panel centre at canvas x = 100; its bottom-left is 200 units away, scaled by 2.
  EXPECT_NEAR(r.x, 960 + 100 - 400 + 20, kTol);
  EXPECT_NEAR(r.y, 540 - 400 + 20, kTol);
  EXPECT_NEAR(r.width, 100, kTol);

  panel->transform().SetLocalEulerAngles({0, 0, 90});
  auto corners = EnsureRect(*child).GetWorldCorners();
  // Rotated a quarter turn anticlockwise about the panel's centre (1060, 540).
  EXPECT_NEAR(corners[0].x, 1060 + 380, kTol);
  EXPECT_NEAR(corners[0].y, 540 - 380, kTol);
  Vec2 local;
  ASSERT_TRUE(EnsureRect(*child).ScreenToLocal(corners[2], local));
  EXPECT_NEAR(local.x, 50, 1e-3f);
  EXPECT_NEAR(local.y, 20, 1e-3f);
}

// Setting one offset keeps the opposite corner where it was, whatever the pivot.
TEST_F(UiTest, SettingAnOffsetKeepsTheOppositeCorner) {
  SceneObject* o = CreateWidget("o", canvasObj);
  RectTransform* r = Place(o, {0.5f, 0.5f}, {40, 30}, {200, 100}, {0.25f, 0.75f});
  Vec2 max = r->offsetMax();
  r->SetOffsetMin({-300, -200});
  EXPECT_NEAR(r->offsetMin().x, -300, 1e-4f);
  EXPECT_NEAR(r->offsetMax().x, max.x, 1e-4f);
  EXPECT_NEAR(r->offsetMax().y, max.y, 1e-4f);
  Vec2 min = r->offsetMin();
  r->SetOffsetMax({10, 20});
  EXPECT_NEAR(r->offsetMin().x, min.x, 1e-4f);
  EXPECT_NEAR(r->size().x, 310, 1e-4f);
  EXPECT_NEAR(r->size().y, 220, 1e-4f);
}

// The frame writes derived positions into Transforms, and a local position set through the
// rect transform survives the next layout pass.
TEST_F(UiTest, TransformsFollowTheLayoutAndLocalPositionsStick) {
  SceneObject* o = CreateWidget("o", canvasObj);
  RectTransform* r = Place(o, {1, 1}, {-100, -50}, {20, 20});
  world.Step();
  EXPECT_NEAR(o->transform().position().x, 1920 - 100, kTol);
  EXPECT_NEAR(o->transform().position().y, 1080 - 50, kTol);
  r->SetLocalPosition({-300, 0, 0});
  world.Step();
  EXPECT_NEAR(o->transform().position().x, 960 - 300, kTol);
  EXPECT_NEAR(r->localPosition().x, -300, kTol);
}

}  // namespace
}  // namespace uitest
