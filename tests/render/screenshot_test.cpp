#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_module.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

constexpr int kW = 160, kH = 90;
const Color kBackground{0, 0, 1, 1};

// The mirrored view of a camera, switched per frame in its hooks, as the stage camera does.
struct Mirror : Component, CameraCallbacks {
  bool flip = true;
  void OnPreCull(Camera& cam) override {
    cam.ResetWorldToCameraMatrix();
    cam.ResetProjectionMatrix();
    cam.SetProjectionMatrix(cam.projectionMatrix() *
                            glm::scale(Mat4(1), Vec3(flip ? -1.0f : 1.0f, 1, 1)));
  }
  bool invert = true;
  void OnPreRender(Camera&) override { Graphics::SetInvertCulling(flip && invert); }
  void OnPostRender(Camera&) override { Graphics::SetInvertCulling(false); }
};

// A small fixed scene drawn offscreen: a camera at z = -10 looking along +z.
struct Offscreen : ::testing::Test {
  TestWorld tw{{.physics = false, .render = true, .renderWidth = kW, .renderHeight = kH}};
  RenderModule* rm = nullptr;
  Camera* cam = nullptr;

  void SetUp() override {
    rm = tw.runtime().GetModule<RenderModule>();
    ASSERT_NE(rm, nullptr);
    ASSERT_TRUE(rm->hasDevice());
    rm->SetCaptureFrames(true);
    auto* o = CreateObject("Main Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition({0, 0, -10});
    cam = o->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = kBackground;
  }

  MeshRenderer* Box(Vec3 pos, Color c, ShaderKind shader = ShaderKind::Unlit, Vec3 size = Vec3(1)) {
    auto* o = CreateObject("box");
    o->transform().SetPosition(pos);
    return o->AddComponent<MeshRenderer>(Mesh::Box(size), Material::Create("m", c, shader));
  }
  Image Frame() {
    tw.Step(1);
    return rm->CaptureLastFrame();
  }
  // Screen pixel of a world point.
  static std::pair<int, int> Px(Camera* c, Vec3 p) {
    Vec3 s = c->WorldToScreenPoint(p);
    return {static_cast<int>(s.x), static_cast<int>(s.y)};
  }
  Color At(const Image& img, Vec3 world) const {
    auto [x, y] = Px(cam, world);
    return img.At(x, y);
  }
};

void ExpectColor(const Color& got, const Color& want, float tol = 0.02f) {
  EXPECT_NEAR(got.r, want.r, tol);
  EXPECT_NEAR(got.g, want.g, tol);
  EXPECT_NEAR(got.b, want.b, tol);
}

TEST_F(Offscreen, BoxColourWhereItMustBe) {
  Box({-3, 0, 0}, {1, 0, 0, 1});
  Image img = Frame();
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);
  ExpectColor(At(img, {-3, 0, 0}), {1, 0, 0, 1});
  ExpectColor(At(img, {3, 0, 0}), kBackground);      // nothing on the right
  ExpectColor(At(img, {-3, 1.5f, 0}), kBackground);  // nor above the box
  EXPECT_EQ(rm->stats().cameras, 1);
}

TEST_F(Offscreen, LinearFogDarkensTheFarBox) {
  RenderSettings::SetFog(true);
  RenderSettings::SetFogColor({0, 0, 0, 1});
  RenderSettings::SetFogDistances(0, 60);
  Box({-2, 0, 0}, {1, 1, 1, 1});                              // 10 away: 1/6 fogged
  Box({2, 0, 35}, {1, 1, 1, 1}, ShaderKind::Unlit, Vec3(3));  // 45 away: 3/4 fogged
  Image img = Frame();
  Color nearC = At(img, {-2, 0, 0}), farC = At(img, {2, 0, 35});
  EXPECT_NEAR(nearC.r, 1 - (10 - 0.5f) / 60, 0.03f);
  EXPECT_NEAR(farC.r, 1 - (45 - 1.5f) / 60, 0.03f);
  EXPECT_LT(farC.r, nearC.r - 0.4f);
}

TEST_F(Offscreen, MirroredProjectionFlipsLeftToRightAndDrawsEveryFace) {
  Box({-3, 0, 0}, {1, 0, 0, 1}, ShaderKind::Lit);
  // A one-sided quad facing the camera: culled if the mirrored winding were not inverted.
  auto* q = CreateObject("quad");
  q->transform().SetPosition({-3, 2.2f, 0});
  q->AddComponent<MeshRenderer>(Mesh::Quad(),
                                Material::Create("q", {0, 1, 0, 1}, ShaderKind::Unlit));
  auto* mirror = cam->gameObject().AddComponent<Mirror>();

  Image img = Frame();
  Color mirroredBox = At(img, {3, 0, 0}), mirroredQuad = At(img, {3, 2.2f, 0});
  EXPECT_GT(mirroredBox.r, 0.3f);
  EXPECT_LT(mirroredBox.b, 0.1f);
  ExpectColor(mirroredQuad, {0, 1, 0, 1});
  ExpectColor(At(img, {-3, 0, 0}), kBackground);
  EXPECT_FALSE(Graphics::invertCulling());  // cleared after the camera rendered

  // The front face of the box: lit the same as in the normal view, not its inside.
  mirror->flip = false;
  Image normal = Frame();
  Color plainBox = At(normal, {-3, 0, 0});
  ExpectColor(mirroredBox, plainBox, 0.03f);
  ExpectColor(At(normal, {3, 0, 0}), kBackground);
  ExpectColor(At(normal, {-3, 2.2f, 0}), {0, 1, 0, 1});

  // Without the culling switch the mirrored front faces are culled.
  mirror->flip = true;
  mirror->invert = false;
  Image culled = Frame();
  ExpectColor(At(culled, {3, 2.2f, 0}), kBackground);
}

TEST_F(Offscreen, FadeAndOutlineProperties) {
  auto* faded = Box({-3, 0, 0}, {1, 1, 1, 1});
  auto* hidden = Box({0, 0, 0}, {1, 1, 1, 1});
  auto* outlined = Box({3, 0, 0}, {1, 1, 1, 1});
  faded->material()->SetFloat("_Fade", 0.5f);
  hidden->material()->SetFloat("_Fade", 0);
  outlined->material()->SetFloat("_Outline", 0.5f);
  outlined->material()->SetColor("_OutlineColor", {0, 0, 0, 1});
  Image img = Frame();
  ExpectColor(At(img, {-3, 0, 0}), {0.5f, 0.5f, 1, 1}, 0.03f);  // half white over blue
  ExpectColor(At(img, {0, 0, 0}), kBackground);
  ExpectColor(At(img, {3, 0, 0}), {1, 1, 1, 1});
  // The outline just outside the box (whose near face reaches 3.68 and 0.53 here).
  ExpectColor(At(img, {3.95f, 0, 0}), {0, 0, 0, 1});
  ExpectColor(At(img, {3, 0.75f, 0}), {0, 0, 0, 1});
  ExpectColor(At(img, {4.6f, 0, 0}), kBackground);
}

TEST_F(Offscreen, SkyGradientLinesAndOverlays) {
  cam->clearFlags = CameraClearFlags::Skybox;
  RenderSettings::SetSkybox(Material::CreateSky("sky", {0, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}));
  auto* line = CreateObject("line")->AddComponent<LineRenderer>();
  line->SetPositions({{-4, -1, 0}, {4, -1, 0}});
  line->SetWidth(0.5f);
  line->SetColor({1, 0, 0, 1});
  OverlayId below = Overlays::Add(1, [](Canvas2D& c) {
    c.DrawRect({0, 0}, {20, 20}, {1, 1, 0, 1});
  });
  OverlayId above = Overlays::Add(2, [](Canvas2D& c) {
    c.DrawRect({10, 10}, {30, 30}, {1, 0, 1, 1});
  });

  Image img = Frame();
  Color top = img.At(kW / 2, kH - 1), bottom = img.At(kW / 2, 25), mid = At(img, {0, 0.2f, 0});
  EXPECT_GT(top.b, top.g + 0.2f);        // looking up: towards the top colour
  EXPECT_GT(bottom.g, bottom.b + 0.2f);  // looking down: towards the bottom colour
  EXPECT_GT(mid.r, 0.8f);                // at the horizon: white
  ExpectColor(At(img, {1, -1, 0}), {1, 0, 0, 1});
  ExpectColor(img.At(5, 5), {1, 1, 0, 1});
  ExpectColor(img.At(15, 15), {1, 0, 1, 1});  // the later overlay on top

  Overlays::Remove(below);
  Overlays::Remove(above);
  Image after = Frame();
  EXPECT_LT(after.At(5, 5).r, 0.9f);
}

// The sky is drawn from a coarse grid fitted to the gradient: every pixel must still show
// the colour of its own view direction, also after the camera turns (the grid is kept
// from frame to frame) and for a curved gradient.
TEST_F(Offscreen, SkyMatchesTheViewDirectionAtEveryPixel) {
  cam->clearFlags = CameraClearFlags::Skybox;
  const Color top{0.1f, 0.2f, 0.9f, 1}, horizon{1, 0.8f, 0.5f, 1}, bottom{0.2f, 0.6f, 0.1f, 1};
  auto sky = Material::CreateSky("sky", top, horizon, bottom);
  RenderSettings::SetSkybox(sky);
  struct Case {
    float pitch, yaw, exponent;
  };
  for (Case c : {Case{0, 0, 1}, Case{-35, 20, 1}, Case{25, -60, 1}, Case{-10, 0, 2.5f}}) {
    SCOPED_TRACE(testing::Message()
                 << "pitch " << c.pitch << " yaw " << c.yaw << " exponent " << c.exponent);
    cam->transform().SetEulerAngles({c.pitch, c.yaw, 0});
    sky->SetFloat("_Exponent", c.exponent);
    Image img = Frame();
    const Vec3 eye = cam->transform().position();
    float worst = 0;
    for (int y = 0; y < kH; y += 3)
      for (int x = 0; x < kW; x += 3) {
        Vec3 dir = Normalized(cam->ScreenToWorldPoint({x + 0.5f, y + 0.5f, 50}) - eye);
        Color want = dir.y >= 0 ? Lerp(horizon, top, std::pow(dir.y, c.exponent))
                                : Lerp(horizon, bottom, std::pow(-dir.y, c.exponent));
        Color got = img.At(x, y);
        worst = std::max({worst, std::fabs(got.r - want.r), std::fabs(got.g - want.g),
                          std::fabs(got.b - want.b)});
      }
    EXPECT_LT(worst, 4.0f / 255.0f);
  }
}

TEST(ImageFile, PngKeepsOrientationAndPixels) {
  Image img{3, 2, std::vector<uint8_t>(3 * 2 * 4, 0)};
  auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &img.rgba[static_cast<size_t>(y * 3 + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  };
  set(0, 0, 255, 0, 0);  // bottom left
  set(2, 1, 0, 255, 0);  // top right
  auto dir = MakeTempDir();
  auto file = dir / "shot.png";
  ASSERT_TRUE(img.WritePng(file));
  Image back = Image::LoadPng(file);
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.rgba, img.rgba);
  EXPECT_FALSE(Image{}.WritePng(dir / "empty.png"));
  EXPECT_THROW(Image::LoadPng(dir / "missing.png"), std::runtime_error);
  std::filesystem::remove_all(dir);
}

}  // namespace
