// The ninja mid-aim with its preview line, drawn by the real renderer offscreen.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_module.h"
#include "engine/render/renderer.h"

#include "src/player/line_trajectory.h"

#include "tests/player/stage_fixture.h"

using namespace engine;

namespace {

// Walls drawn, a solid sky, the ninja at `at`. False, with the reason, when no offscreen
// renderer can be made here.
struct AimShot {
  std::optional<TestWorld> tw;
  RenderModule* rm = nullptr;
  std::optional<StageFixture> f;
  std::string skipped;

  bool Open(Vec3 at) {
    try {
      tw.emplace(TestWorldOptions{.render = true, .renderWidth = 960, .renderHeight = 540});
    } catch (const std::runtime_error& e) {
      skipped = e.what();
      return false;
    }
    rm = tw->runtime().GetModule<RenderModule>();
    EXPECT_TRUE(rm && rm->hasDevice());
    if (!rm || !rm->hasDevice()) return true;
    rm->SetCaptureFrames(true);
    f.emplace(at);
    f->camera->clearFlags = CameraClearFlags::SolidColor;
    f->camera->backgroundColor = Color::FromHex(0x2b3550);
    f->camera->fieldOfView = 40;
    // The room's boxes become visible walls.
    for (BoxCollider* box : FindObjectsOfType<BoxCollider>()) {
      if (box->gameObject().layer() != kLayerMap) continue;
      box->gameObject().AddComponent<MeshRenderer>(
          Mesh::Box(box->size()), Material::Create("Wall", Color::FromHex(0x8a7a66)));
    }
    tw->Step(20);
    return true;
  }
  void Write(const Image& frame, const char* name) {
    const char* bin = std::getenv("DR_BINARY_DIR");
    std::filesystem::path out = std::filesystem::path(bin ? bin : ".") / "screenshots" / name;
    std::filesystem::create_directories(out.parent_path());
    EXPECT_TRUE(frame.WritePng(out));
  }
};

int CountPixels(const Image& frame, bool (*match)(const Color&)) {
  int n = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) n += match(frame.At(x, y)) ? 1 : 0;
  return n;
}

}  // namespace

TEST(PlayerScreenshot, NinjaMidAimWithThePreviewLine) {
  AimShot shot;
  if (!shot.Open({-3, 1.0f, 0})) GTEST_SKIP() << shot.skipped;
  ASSERT_TRUE(shot.f);
  TestWorld& tw = *shot.tw;
  tw.PointerDown({960, 400});
  tw.Step();
  tw.PointerMove({1180, 640});
  tw.Step(20);
  ASSERT_TRUE(shot.f->player->Aim().Active());
  ASSERT_TRUE(LineTrajectory::Singleton->IsShown());
  Image frame = shot.rm->CaptureLastFrame();
  ASSERT_FALSE(frame.empty());

  // The preview line is the only near-white thing in the room; the ninja's suit is dark.
  EXPECT_GT(
      CountPixels(frame, [](const Color& c) { return c.r > 0.7f && c.g > 0.7f && c.b > 0.7f; }),
      150)
      << "the preview line is drawn";
  EXPECT_GT(
      CountPixels(frame, [](const Color& c) { return c.r < 0.15f && c.g < 0.15f && c.b < 0.15f; }),
      300)
      << "the ninja is drawn";
  shot.Write(frame, "player_aim.png");
}

// Against the left wall, aimed up and to the left: the wall takes the sideways part, the
// leap goes straight up, and the asked path ends in red on the wall.
TEST(PlayerScreenshot, AnAimIntoTheWallShowsWhatTheWallTakes) {
  AimShot shot;
  if (!shot.Open({-7.4f, 1.0f, 0})) GTEST_SKIP() << shot.skipped;
  ASSERT_TRUE(shot.f);
  TestWorld& tw = *shot.tw;
  Collision touching;
  touching.layer = kLayerMap;
  touching.contacts.push_back(
      ContactPoint{.point = {-8, 1, 0}, .normal = {1, 0, 0}, .separation = 0});
  shot.f->player->contactPhysics->OnCollisionEnter(touching);
  tw.PointerDown({960, 400});
  tw.Step();
  tw.PointerMove({760, 600});
  tw.Step(20);
  ASSERT_TRUE(LineTrajectory::Singleton->IsCutShown());
  Image frame = shot.rm->CaptureLastFrame();
  ASSERT_FALSE(frame.empty());
  EXPECT_GT(
      CountPixels(frame, [](const Color& c) { return c.r > 0.8f && c.g < 0.45f && c.b < 0.4f; }),
      60)
      << "the asked path and its bar are drawn in red";
  shot.Write(frame, "player_aim_cut.png");
}
