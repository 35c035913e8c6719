// The interface drawn by the real renderer into an offscreen surface.

#include <filesystem>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_module.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace {

using namespace engine;
using namespace engine::ui;
using engine::ui::Image;

constexpr int kW = 640, kH = 360;  // a third of the reference resolution

class PanelShot : public ::testing::Test {
 protected:
  void SetUp() override {
    try {
      tw.emplace(TestWorldOptions{
          .physics = false, .render = true, .renderWidth = surfaceW, .renderHeight = surfaceH});
    } catch (const std::runtime_error& e) {
      GTEST_SKIP() << e.what();
    }
    rm = tw->runtime().GetModule<RenderModule>();
    ASSERT_TRUE(rm && rm->hasDevice());
    rm->SetCaptureFrames(true);
    auto* camObj = CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    cam = camObj->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    canvasObj = CreateObject("Canvas");
    canvas = canvasObj->AddComponent<Canvas>();
  }
  void TearDown() override { tw.reset(); }

  SceneObject* Widget(const char* name, SceneObject* parent, Vec2 pos, Vec2 size) {
    SceneObject* o = CreateWidget(name, parent);
    auto& r = EnsureRect(*o);
    r.SetAnchoredPosition(pos);
    r.SetSizeDelta(size);
    return o;
  }
  engine::Image Frame() {
    tw->Step();
    return rm->CaptureLastFrame();
  }
  // Pixels of `img` inside a widget's screen rectangle that satisfy `pred`, as a share.
  template <class P>
  static float Share(const engine::Image& img, const Rect& r, P pred) {
    int hit = 0, all = 0;
    for (int y = static_cast<int>(r.y) + 1; y < static_cast<int>(r.y + r.height) - 1; ++y)
      for (int x = static_cast<int>(r.x) + 1; x < static_cast<int>(r.x + r.width) - 1; ++x, ++all)
        hit += pred(img.At(x, y)) ? 1 : 0;
    return all ? static_cast<float>(hit) / all : 0.0f;
  }

  int surfaceW = kW, surfaceH = kH;  // the offscreen target's size
  std::optional<TestWorld> tw;
  RenderModule* rm = nullptr;
  Camera* cam = nullptr;
  SceneObject* canvasObj = nullptr;
  Canvas* canvas = nullptr;
};

// A panel with a Chinese line, a radial fill at a quarter and a tinted button.
TEST_F(PanelShot, ChineseLineQuarterFillAndTintedButton) {
  SceneObject* panel = Widget("panel", canvasObj, {0, 0}, {1500, 960});
  auto* frame = panel->AddComponent<engine::ui::Image>();
  frame->SetSprite(SpriteLibrary::Default().Get("panel"));
  frame->SetType(ImageType::Sliced);

  SceneObject* title = Widget("title", panel, {0, 300}, {900, 200});
  auto* text = title->AddComponent<Text>();
  text->SetText("关卡 3");
  text->SetFontSize(150);
  text->SetAlignment(TextAnchor::MiddleCenter);
  text->SetColor({1, 1, 1, 1});

  SceneObject* ringObj = Widget("ring", panel, {-400, -150}, {360, 360});
  auto* ring = ringObj->AddComponent<engine::ui::Image>();
  ring->SetColor({1, 0, 0, 1});
  ring->SetType(ImageType::Filled);
  ring->SetFillMethod(FillMethod::Radial360);
  ring->SetFillOrigin(FillOrigin::Top);
  ring->SetFillAmount(0.25f);

  SceneObject* buttonObj = Widget("button", panel, {350, -150}, {480, 300});
  auto* face = buttonObj->AddComponent<engine::ui::Image>();
  auto* button = buttonObj->AddComponent<Button>();
  ColorBlock colors;
  colors.normalColor = {0.2f, 0.9f, 0.3f, 1};
  colors.pressedColor = {0.9f, 0.2f, 0.9f, 1};
  colors.fadeDuration = 0;
  button->SetColors(colors);

  engine::Image img = Frame();
  ASSERT_EQ(img.width, kW);
  auto dir = MakeTempDir("dr-ui-shot");
  ASSERT_TRUE(rm->Screenshot(dir / "panel.png"));
  engine::Image fromFile = engine::Image::LoadPng(dir / "panel.png");
  EXPECT_EQ(fromFile.rgba, img.rgba);
  std::filesystem::remove_all(dir);

  auto bright = [](const Color& c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; };
  auto red = [](const Color& c) { return c.r > 0.8f && c.g < 0.2f && c.b < 0.2f; };
  // Text pixels: the line's rectangle has ink; the same-sized band below it has none.
  Rect tr = EnsureRect(*title).screenRect();
  EXPECT_GT(Share(img, tr, bright), 0.05f);
  Rect below = tr;
  below.y -= tr.height * 1.2f;
  EXPECT_EQ(Share(img, below, bright), 0.0f);
  // Both halves of the line carry glyphs ("关卡" on the left, "3" on the right).
  Rect left = tr, right = tr;
  left.width = right.width = tr.width / 2;
  right.x += tr.width / 2;
  EXPECT_GT(Share(img, left, bright), 0.03f);
  EXPECT_GT(Share(img, right, bright), 0.01f);

  // The fill covers a quarter of its square: the top-right quadrant, nothing else.
  Rect rr = ringObj->GetComponent<RectTransform>()->screenRect();
  EXPECT_NEAR(Share(img, rr, red), 0.25f, 0.03f);
  Rect topRight{rr.x + rr.width / 2, rr.y + rr.height / 2, rr.width / 2, rr.height / 2};
  EXPECT_GT(Share(img, topRight, red), 0.95f);
  Rect bottomLeft{rr.x, rr.y, rr.width / 2, rr.height / 2};
  EXPECT_EQ(Share(img, bottomLeft, red), 0.0f);

  // The button shows its normal tint, and its pressed tint while held.
  Rect br = EnsureRect(*buttonObj).screenRect();
  Color c = img.At(static_cast<int>(br.center().x), static_cast<int>(br.center().y));
  EXPECT_NEAR(c.r, 0.2f, 0.03f);
  EXPECT_NEAR(c.g, 0.9f, 0.03f);
  EXPECT_NEAR(c.b, 0.3f, 0.03f);
  tw->PointerDown(br.center());
  engine::Image pressed = Frame();
  Color p = pressed.At(static_cast<int>(br.center().x), static_cast<int>(br.center().y));
  EXPECT_NEAR(p.r, 0.9f, 0.03f);
  EXPECT_NEAR(p.g, 0.2f, 0.03f);
  (void)face;
}

// A canvas drawn through a camera stands behind what is nearer to that camera.
// A panel shown again after seconds unseen draws from what is on the device: the sprite
// sheets and the glyph atlas stay there, while a picture of its own is sent again.
TEST_F(PanelShot, SpriteSheetsStayOnTheDeviceWhilePanelsAreHidden) {
  SceneObject* panel = Widget("panel", canvasObj, {0, 0}, {1500, 960});
  auto* frame = panel->AddComponent<engine::ui::Image>();
  frame->SetSprite(SpriteLibrary::Default().Get("panel"));
  auto* label = Widget("label", panel, {0, 300}, {900, 200})->AddComponent<Text>();
  label->SetText("关卡 3");
  auto own = std::make_shared<Sprite>();
  own->texture = std::make_shared<Texture>(8, 8);
  own->rect = {0, 0, 8, 8};
  Widget("own", panel, {0, -300}, {100, 100})->AddComponent<engine::ui::Image>()->SetSprite(own);
  Frame();
  panel->SetActive(false);
  for (int i = 0; i < 300; ++i) tw->Step();  // five seconds unseen
  panel->SetActive(true);
  Frame();
  EXPECT_EQ(rm->stats().textureUploads, 1) << "only the panel's own picture is sent again";
}

TEST_F(PanelShot, CameraCanvasIsCoveredByNearerObjects) {
  canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
  canvas->SetWorldCamera(cam);
  canvas->SetPlaneDistance(50);
  SceneObject* bg = Widget("bg", canvasObj, {0, 0}, {4000, 2000});
  bg->AddComponent<engine::ui::Image>()->SetColor({0, 0, 1, 1});
  auto* boxObj = CreateObject("box");
  boxObj->transform().SetPosition(cam->transform().position() + Vec3(0, 0, 10));
  boxObj->AddComponent<MeshRenderer>(Mesh::Box(Vec3(2)),
                                     Material::Create("m", {1, 0, 0, 1}, ShaderKind::Unlit));
  engine::Image img = Frame();
  Color centre = img.At(kW / 2, kH / 2);
  Color corner = img.At(10, 10);
  EXPECT_GT(centre.r, 0.8f);  // the box, nearer than the canvas plane
  EXPECT_LT(centre.b, 0.2f);
  EXPECT_GT(corner.b, 0.8f);  // the canvas around it
  // Through a switched-off camera the canvas is not drawn at all.
  auto* other = CreateObject("other cam")->AddComponent<Camera>();
  other->SetEnabled(false);
  canvas->SetWorldCamera(other);
  engine::Image none = Frame();
  EXPECT_LT(none.At(10, 10).b, 0.2f);
}

}  // namespace

namespace {

// Dynamic resolution draws the 3D view smaller and stretches it; the interface is drawn
// at full size over it, so its pixels are the same at scale 0.5 and 1 while the view's
// edges are not.
TEST_F(PanelShot, RenderScaleChangesOnlyTheThreeDView) {
  cam->transform().SetPosition({0, 0, -6});
  auto* box = CreateObject("box");
  box->transform().SetEulerAngles({0, 0, 30});
  box->transform().SetLocalScale({2.5f, 2.5f, 2.5f});
  box->AddComponent<MeshRenderer>(Mesh::Box(), Material::Create("box", Color{1, 0.5f, 0.2f, 1}));
  SceneObject* badge = Widget("badge", canvasObj, {-520, 260}, {520, 300});
  badge->AddComponent<engine::ui::Image>()->SetColor({0.1f, 0.2f, 0.6f, 1});
  auto* label = Widget("label", badge, {0, 0}, {480, 200})->AddComponent<Text>();
  label->SetText("Stage 3");
  label->SetFontSize(110);
  label->SetAlignment(TextAnchor::MiddleCenter);

  rm->SetRenderScale(1.0f);
  const engine::Image full = Frame();
  EXPECT_FLOAT_EQ(rm->renderScale(), 1.0f);
  rm->SetRenderScale(0.5f);
  const engine::Image half = Frame();
  EXPECT_FLOAT_EQ(rm->renderScale(), 0.5f);
  ASSERT_EQ(half.width, full.width);
  ASSERT_EQ(half.height, full.height);

  const Rect r = EnsureRect(*badge).screenRect();
  // One pixel in from the rectangle's edges, which need not fall on pixel boundaries.
  auto inside = [&](int x, int y) {
    return x >= r.x + 1 && x < r.x + r.width - 1 && y >= r.y + 1 && y < r.y + r.height - 1;
  };
  auto near = [&](int x, int y) {
    return x >= r.x - 1 && x < r.x + r.width + 1 && y >= r.y - 1 && y < r.y + r.height + 1;
  };
  int interfaceDiffers = 0, viewDiffers = 0, interfacePixels = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool same = full.At(x, y) == half.At(x, y);
      if (inside(x, y)) {
        ++interfacePixels;
        interfaceDiffers += same ? 0 : 1;
      } else if (!near(x, y)) {
        viewDiffers += same ? 0 : 1;
      }
    }
  EXPECT_GT(interfacePixels, 10000);
  EXPECT_EQ(interfaceDiffers, 0);
  EXPECT_GT(viewDiffers, 100);  // the box's slanted edges, drawn at half size
}

// A portrait target letterboxes the landscape game; the 3D view drawn at half size is
// stretched over the game's band, not over the target's corner, and the interface in the
// band stays at full size.
class PortraitShot : public PanelShot {
 protected:
  PortraitShot() {
    surfaceW = 360;
    surfaceH = 640;
  }
};

TEST_F(PortraitShot, ScaledViewFillsTheLetterboxedBand) {
  cam->backgroundColor = {0.8f, 0.1f, 0.1f, 1};
  cam->transform().SetPosition({0, 0, -6});
  auto* box = CreateObject("box");
  box->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
  box->AddComponent<MeshRenderer>(Mesh::Box(), Material::Create("box", Color{0.2f, 0.9f, 0.2f, 1}));
  SceneObject* badge = Widget("badge", canvasObj, {-520, 260}, {520, 300});
  badge->AddComponent<engine::ui::Image>()->SetColor({0.1f, 0.2f, 0.6f, 1});

  rm->SetRenderScale(1.0f);
  const engine::Image full = Frame();
  rm->SetRenderScale(0.5f);
  const engine::Image half = Frame();
  EXPECT_FLOAT_EQ(rm->renderScale(), 0.5f);
  const ScreenArea band = Screen::GameArea(surfaceW, surfaceH);
  ASSERT_GT(band.y, 0) << "the target must be letterboxed";
  ASSERT_EQ(half.width, band.width);
  ASSERT_EQ(half.height, band.height);
  ASSERT_EQ(full.width, half.width);
  ASSERT_EQ(full.height, half.height);

  auto red = [](const Color& c) { return c.r > 0.6f && c.g < 0.3f && c.b < 0.3f; };
  auto green = [](const Color& c) { return c.g > c.r + 0.2f && c.g > c.b + 0.2f; };
  // The band's corners show the camera's background, its middle the box, at either scale.
  for (const engine::Image* img : {&full, &half}) {
    const char* which = img == &full ? "scale 1" : "scale 0.5";
    const int w = img->width, h = img->height;
    EXPECT_TRUE(red(img->At(2, 2))) << which;
    EXPECT_TRUE(red(img->At(2, h - 3))) << which;
    EXPECT_TRUE(red(img->At(w - 3, 2))) << which;
    EXPECT_TRUE(red(img->At(w - 3, h - 3))) << which;
    EXPECT_TRUE(green(img->At(w / 2, h / 2))) << which;
  }
  const Rect r = EnsureRect(*badge).screenRect();
  EXPECT_GT(Share(half, r, [](const Color& c) { return c.b > 0.45f && c.r < 0.25f; }), 0.99f);
  int differs = 0, all = 0;
  for (int y = static_cast<int>(r.y) + 1; y < static_cast<int>(r.y + r.height) - 1; ++y)
    for (int x = static_cast<int>(r.x) + 1; x < static_cast<int>(r.x + r.width) - 1; ++x, ++all)
      differs += full.At(x, y) == half.At(x, y) ? 0 : 1;
  EXPECT_GT(all, 1000);
  EXPECT_EQ(differs, 0) << "the interface is drawn at full size whatever the scale";
}

}  // namespace
