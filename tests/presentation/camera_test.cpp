/*
 * Checks how the game camera follows a target within the stage's height, how its picture is
 * mirrored, and how a full-screen image covers and uncovers the view. MakeRig wires level,
 * optional stage and camera together, and MakeBlackout adds a canvas with the fading image. The
 * follow tests read the camera straight after SetPosition, while the fade tests step frames
 * because a fade runs in real time. The mirror tests raise the camera's draw events by hand or
 * step a frame, since the projection is set up there.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

#include "src/game/base_level.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/presentation/blackout_camera.h"
#include "src/presentation/camera_controll.h"
#include "src/presentation/mirror_flip_camera.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"

using namespace engine;

namespace {

// Plain pointers to objects in the scene; stage stays null when the rig is built without one.
struct CameraRig {
  CameraControll* control = nullptr;
  Camera* camera = nullptr;
  BaseLevel* level = nullptr;
  Stage* stage = nullptr;
};

// A level with one stage of height range `range`, and the game camera.
CameraRig MakeRig(Vec2 range, bool withStage = true) {
  CameraRig r;
  Construction c;
  SceneObject* levelObj = CreateObject("Level");
  r.level = levelObj->AddComponent<BaseLevel>();
  auto* gh = CreateObject("GameHandler")->AddComponent<GameHandler>();
  gh->levelControll = r.level;
  if (withStage) {
    r.stage = CreateObject("Location 1(Clone)")->AddComponent<Stage>();
    r.stage->hegihtStage = range;
    r.level->CurrentStage = r.stage;
  }
  SceneObject* camObj = CreateObject("Main Camera");
  r.camera = camObj->AddComponent<Camera>();
  r.camera->fieldOfView = 60;
  camObj->transform().SetPosition({0, 0, -14});
  r.control = CreateObject("CameraControll")->AddComponent<CameraControll>();
  r.control->GameCamera = r.camera;
  r.control->BiasCamera = {0.5f, 1.5f, 0};
  r.control->distZ = -14;
  return r;
}

}  // namespace

TEST(CameraControll, FollowsWithBiasAndNeverShowsBeyondTheStage) {
  struct Case {
    const char* what;
    float targetY;
    float expectTopEdge;  // viewport y of the stage's upper height, 1 when clamped there
  };
  TestWorld tw;
  CameraRig r = MakeRig({0, 30});
  // Half of the 60 degree field of view at distance 14 gives 8.08, so the view is about 16.2 high
  // and fits inside the stage's 30.
  const float h = std::tan(30 * kDeg2Rad) * 14;  // half the visible height at z = 0

  // The view spans 11.5 - 8.08 = 3.42 to 19.58, inside 0 to 30, so neither limit acts.
  r.control->SetPosition({3, 10, 0});
  EXPECT_NEAR(glm::length(r.camera->transform().position() - Vec3(3.5f, 11.5f, -14)), 0, 1e-4)
      << "mid-stage: target plus bias at the fixed depth";

  // Target plus bias would be 29.5 and show up to 37.58, so the camera is held at 30 - 8.08 =
  // 21.92.
  r.control->SetPosition({3, 28, 0});
  EXPECT_NEAR(r.camera->transform().position().y, 30 - h, 1e-4)
      << "lower than the bias would put it";
  EXPECT_NEAR(r.camera->WorldToViewportPoint({3, 30, 0}).y, 1, 1e-4)
      << "upper edge is the stage top";

  // The biased height 2.5 is below the 8.08 the view needs, so the camera is raised until its
  // lower edge meets 0.
  r.control->SetPosition({3, 1, 0});
  EXPECT_NEAR(r.camera->WorldToViewportPoint({3, 0, 0}).y, 0, 1e-4)
      << "lower edge is the stage bottom";
}

TEST(CameraControll, WithoutAStageTheCameraStays) {
  TestWorld tw;
  CameraRig r = MakeRig({0, 30}, false);
  r.control->SetPosition({3, 10, 0});
  // With no height range to keep to, x stays put as well, not just y.
  EXPECT_EQ(r.camera->transform().position(), Vec3(0, 0, -14));
}

TEST(CameraControll, ScreenDragsBecomeWorldDirectionsAlsoWhenMirrored) {
  TestWorld tw;
  CameraRig r = MakeRig({0, 30});
  auto* mirror = r.camera->gameObject().AddComponent<MirrorFlipCamera>();
  const Vec3 plain = r.control->TransformFromCameraToWorld({30, -40});
  EXPECT_NEAR(glm::length(plain - Vec3(-30, 40, 0)), 0, 1e-5);
  EXPECT_NEAR(glm::length(plain), 50, 1e-4) << "length kept";

  MirrorFlipCamera::SetFlipHorizontal(true);
  EXPECT_TRUE(mirror->flipHorizontal);
  tw.Step();  // the mirrored projection is set up in the frame
  // Mirroring must not reach the conversion: the same drag still gives (-30, 40, 0), with the sign
  // of x unchanged.
  EXPECT_EQ(r.control->TransformFromCameraToWorld({30, -40}), plain);
}

TEST(MirrorFlipCamera, MirrorsTheProjectionAndSwapsCullingOnlyWhileDrawing) {
  TestWorld tw;
  SceneObject* camObj = CreateObject("Main Camera");
  auto* cam = camObj->AddComponent<Camera>();
  auto* mirror = camObj->AddComponent<MirrorFlipCamera>();
  EXPECT_EQ(mirror->camera.Get(), cam);
  const Mat4 normal = cam->defaultProjectionMatrix();

  mirror->flipHorizontal = true;
  cam->RaisePreCull();
  // Negating only the x scale swaps left and right and leaves the height alone.
  EXPECT_FLOAT_EQ(cam->projectionMatrix()[0][0], -normal[0][0]);
  EXPECT_FLOAT_EQ(cam->projectionMatrix()[1][1], normal[1][1]);
  cam->RaisePreRender();
  // A mirrored projection reverses the winding of triangles, so without the swap the front faces
  // would be culled. It must end with the draw.
  EXPECT_TRUE(cam->invertCulling);
  cam->RaisePostRender();
  EXPECT_FALSE(cam->invertCulling);

  mirror->flipHorizontal = false;
  cam->RaisePreCull();
  EXPECT_EQ(cam->projectionMatrix(), normal) << "clearing restores the view from the next frame";
  cam->RaisePreRender();
  EXPECT_FALSE(cam->invertCulling);
}

namespace {
struct BlackoutRig {
  CameraRig cam;
  BlackoutCamera* blackout = nullptr;
  engine::ui::Image* image = nullptr;
};
BlackoutRig MakeBlackout(bool withStage) {
  BlackoutRig r;
  r.cam = MakeRig({0, 30}, withStage);
  Construction c;
  SceneObject* canvasObj = CreateObject("Canvas");
  canvasObj->AddComponent<engine::ui::Canvas>();
  SceneObject* imgObj = engine::ui::CreateWidget("Blackout", canvasObj);
  r.image = imgObj->AddComponent<engine::ui::Image>();
  r.blackout = imgObj->AddComponent<BlackoutCamera>();
  r.blackout->image = r.image;
  r.cam.control->Blackout = r.blackout;
  return r;
}
}  // namespace

TEST(BlackoutCamera, FadesInHalfASecondOfRealTimeEvenInSlowMotion) {
  TestWorld tw({.frameTime = 0.01f});
  BlackoutRig r = MakeBlackout(false);
  tw.Step();
  EXPECT_FLOAT_EQ(r.image->fillAmount(), 1.0f) << "covered until a stage loads";
  // At this scale 0.25 s of real time is about 0.026 s of scaled time, so a fade counted in scaled
  // time would still be near 0.95 at the first check.
  Time::SetTimeScale(0.105f);
  r.cam.level->Load();  // the start of a stage load
  tw.StepSeconds(0.25);
  EXPECT_NEAR(r.image->fillAmount(), 0.5f, 0.03f);
  tw.StepSeconds(0.3);
  EXPECT_FLOAT_EQ(r.image->fillAmount(), 0.0f);
  EXPECT_FALSE(r.blackout->Fading());

  r.blackout->Blackout();
  // Read before any frame has run: darkening begins from the clear picture instead of jumping to
  // black.
  EXPECT_FLOAT_EQ(r.image->fillAmount(), 0.0f);
  tw.StepSeconds(0.6);
  EXPECT_FLOAT_EQ(r.image->fillAmount(), 1.0f);
}

TEST(BlackoutCamera, AClarificationDuringAnotherContinuesFromItsStopwatch) {
  TestWorld tw({.frameTime = 0.01f});
  BlackoutRig r = MakeBlackout(false);
  tw.Step();
  r.blackout->Clarification();
  tw.StepSeconds(0.3);
  r.blackout->Clarification();
  tw.Step();
  // After 0.3 of 0.5 s the fill is about 0.4, and one more frame brings it near 0.38. A restart
  // would show almost 1 here, and still about half after the next 0.25 s.
  EXPECT_LT(r.image->fillAmount(), 0.45f) << "not restarted from fully covered";
  tw.StepSeconds(0.25);
  EXPECT_FLOAT_EQ(r.image->fillAmount(), 0.0f);
}

TEST(BlackoutCamera, AStageAlreadyShownWhenTheCameraStartsIsFadedIn) {
  TestWorld tw({.frameTime = 0.01f});
  // Nothing calls Load here, so the fade has to start from the stage that is already current.
  BlackoutRig r = MakeBlackout(true);
  tw.StepSeconds(0.6);
  EXPECT_FLOAT_EQ(r.image->fillAmount(), 0.0f);
}
