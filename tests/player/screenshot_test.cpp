// The ninja mid-aim with its preview line, drawn by the real renderer offscreen.

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_module.h"
#include "engine/render/renderer.h"

#include "src/player/line_trajectory.h"

#include "tests/player/stage_fixture.h"

using namespace engine;

TEST(PlayerScreenshot, NinjaMidAimWithThePreviewLine) {
  std::optional<TestWorld> tw;
  try {
    tw.emplace(TestWorldOptions{.render = true, .renderWidth = 960, .renderHeight = 540});
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << e.what();
  }
  auto* rm = tw->runtime().GetModule<RenderModule>();
  ASSERT_TRUE(rm && rm->hasDevice());
  rm->SetCaptureFrames(true);
  StageFixture f({-3, 1.0f, 0});
  f.camera->clearFlags = CameraClearFlags::SolidColor;
  f.camera->backgroundColor = Color::FromHex(0x2b3550);
  f.camera->fieldOfView = 40;
  // The room's boxes become visible walls.
  for (BoxCollider* box : FindObjectsOfType<BoxCollider>()) {
    if (box->gameObject().layer() != kLayerMap) continue;
    box->gameObject().AddComponent<MeshRenderer>(
        Mesh::Box(box->size()), Material::Create("Wall", Color::FromHex(0x8a7a66)));
  }
  tw->Step(20);
  tw->PointerDown({960, 400});
  tw->Step();
  tw->PointerMove({1180, 640});
  tw->Step(20);
  ASSERT_TRUE(f.player->Aim().Active());
  ASSERT_TRUE(LineTrajectory::Singleton->IsShown());
  Image frame = rm->CaptureLastFrame();
  ASSERT_FALSE(frame.empty());

  // The preview line is the only near-white thing in the room; the ninja's suit is dark.
  int bright = 0, dark = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      Color c = frame.At(x, y);
      if (c.r > 0.7f && c.g > 0.7f && c.b > 0.7f) ++bright;
      if (c.r < 0.15f && c.g < 0.15f && c.b < 0.15f) ++dark;
    }
  EXPECT_GT(bright, 150) << "the preview line is drawn";
  EXPECT_GT(dark, 300) << "the ninja is drawn";

  const char* bin = std::getenv("DR_BINARY_DIR");
  std::filesystem::path out =
      std::filesystem::path(bin ? bin : ".") / "screenshots" / "player_aim.png";
  std::filesystem::create_directories(out.parent_path());
  EXPECT_TRUE(frame.WritePng(out));
}
