/*
 * Checks that a camera's conversions between world, viewport and screen agree with the matrices
 * used for drawing, then covers matrix overrides, the choice of main camera and the per-frame
 * hooks. Each test starts from a new world with one tagged camera at (1, 2, -10), a 60 degree
 * vertical view and a 1920 x 1080 screen. The expected numbers are worked out from that setup, so
 * changing it means reworking them.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/platform/input.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

struct CameraFixture : ::testing::Test {
  TestWorld tw{{.physics = false}};
  Camera* cam = nullptr;
  void SetUp() override {
    Screen::SetSize(1920, 1080);
    auto* o = CreateObject("Main Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition({1, 2, -10});
    cam = o->AddComponent<Camera>();
    cam->fieldOfView = 60;
  }
  // What the drawing matrices make of a world point, in screen pixels.
  Vec3 ByMatrices(const Vec3& p) const {
    Vec4 v = cam->worldToCameraMatrix() * Vec4(p, 1);
    Vec4 c = cam->projectionMatrix() * v;
    // Dividing by w gives -1..1, which is mapped to 0..1 and then to pixels, so x/w = 0 lands on
    // column 960. Camera space looks along -z, hence the minus that makes depth positive in front.
    return {(c.x / c.w * 0.5f + 0.5f) * 1920, (c.y / c.w * 0.5f + 0.5f) * 1080, -v.z};
  }
};

TEST_F(CameraFixture, ConversionsAgreeWithProjectionAtSeveralDepths) {
  const Vec3 points[] = {{1, 2, -5}, {3, 2.5f, 0}, {-4, -1, 10}, {20, 9, 60}, {1.2f, 1.9f, 290}};
  for (const Vec3& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
    Vec3 s = cam->WorldToScreenPoint(p), m = ByMatrices(p);
    EXPECT_NEAR(s.x, m.x, 1e-2f);
    EXPECT_NEAR(s.y, m.y, 1e-2f);
    EXPECT_NEAR(s.z, p.z + 10, 1e-3f);  // distance in front of the camera
    Vec3 vp = cam->WorldToViewportPoint(p);
    EXPECT_NEAR(vp.x * 1920, s.x, 1e-2f);
    EXPECT_NEAR(vp.y * 1080, s.y, 1e-2f);
    Vec3 back = cam->ScreenToWorldPoint(s);
    // The tolerance grows with depth: the farthest point, at z = 290, is 300 in front and may be
    // off by 0.301.
    EXPECT_NEAR(Distance(back, p), 0, 1e-3f * (1 + s.z));
  }
}

TEST_F(CameraFixture, ViewEdgesFollowTheVerticalFieldOfView) {
  float d = 20;
  // Half of the 60 degree view is 30, so 20 units ahead the top edge is 20 * tan(30) = 11.55 above
  // the axis, and the right edge is 16/9 of that, 20.53, to the side.
  float half = d * std::tan(30 * kDeg2Rad);
  Vec3 top = cam->WorldToViewportPoint({1, 2 + half, -10 + d});
  Vec3 right = cam->WorldToViewportPoint({1 + half * 16.0f / 9.0f, 2, -10 + d});
  EXPECT_NEAR(top.y, 1, 1e-4f);
  EXPECT_NEAR(top.x, 0.5f, 1e-4f);
  EXPECT_NEAR(right.x, 1, 1e-4f);
  // +x is to the right on screen, +y up, origin at the bottom left.
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, 0}).x, 960);
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, 0}).y, 540);
}

TEST_F(CameraFixture, MirroredProjectionLeavesConversionsAlone) {
  Vec3 p{4, 3, 5};
  Vec3 before = cam->WorldToScreenPoint(p);
  // The flip happens in camera space, before the projection, so a point at about column 1147 is
  // drawn at about 773.
  cam->SetProjectionMatrix(cam->defaultProjectionMatrix() * glm::scale(Mat4(1), Vec3(-1, 1, 1)));
  EXPECT_TRUE(cam->hasCustomProjection());
  // Drawing is mirrored...
  EXPECT_NEAR(ByMatrices(p).x, 1920 - before.x, 1e-2f);
  // ...but the camera's own conversions are not.
  Vec3 after = cam->WorldToScreenPoint(p);
  EXPECT_NEAR(after.x, before.x, 1e-4f);
  EXPECT_NEAR(after.y, before.y, 1e-4f);
  cam->ResetProjectionMatrix();
  EXPECT_FALSE(cam->hasCustomProjection());
  EXPECT_NEAR(ByMatrices(p).x, before.x, 1e-2f);
}

TEST_F(CameraFixture, WorldToCameraOverrideAndReset) {
  Mat4 def = cam->worldToCameraMatrix();
  // The default looks along +z: a point ahead has negative camera-space z.
  EXPECT_LT((def * Vec4(1, 2, 0, 1)).z, 0);
  cam->SetWorldToCameraMatrix(Mat4(1));
  EXPECT_EQ(cam->worldToCameraMatrix(), Mat4(1));
  cam->transform().SetPosition({5, 5, -3});  // a moved camera keeps the override
  EXPECT_EQ(cam->worldToCameraMatrix(), Mat4(1));
  cam->ResetWorldToCameraMatrix();
  EXPECT_EQ(cam->worldToCameraMatrix(), cam->defaultWorldToCameraMatrix());
  // def was taken before the move, so a reset that brought back the old matrix would fail here.
  EXPECT_NE(cam->worldToCameraMatrix(), def);
}

TEST_F(CameraFixture, MainCameraAndRenderOrder) {
  auto* other = CreateObject("Shop Camera")->AddComponent<Camera>();
  other->depth = -1;
  EXPECT_EQ(Camera::main(), cam);
  auto all = Camera::allCameras();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], other);  // lower depth first
  cam->SetEnabled(false);
  EXPECT_EQ(Camera::main(), other);
}

// Records the order of the hooks; runs with the null renderer too.
struct HookProbe : Component, CameraCallbacks {
  std::vector<std::string> log;
  void OnPreCull(Camera&) override { log.push_back("cull"); }
  void OnPreRender(Camera&) override { log.push_back("render"); }
  void OnPostRender(Camera&) override { log.push_back("post"); }
};

TEST_F(CameraFixture, HooksRunEveryFrameInOrderWithoutAGraphicsDevice) {
  auto* probe = cam->gameObject().AddComponent<HookProbe>();
  std::vector<std::string> sig;
  // No signal is subscribed for the render step, so sig gets two entries a frame where the probe
  // logs three.
  cam->onPreCull.Add([&](Camera&) { sig.push_back("cull"); });
  cam->onPostRender.Add([&](Camera&) { sig.push_back("post"); });
  tw.Step(2);
  EXPECT_EQ(probe->log,
            (std::vector<std::string>{"cull", "render", "post", "cull", "render", "post"}));
  EXPECT_EQ(sig, (std::vector<std::string>{"cull", "post", "cull", "post"}));
}

}  // namespace
