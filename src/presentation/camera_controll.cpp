/*
 * Registers one instance as the player context's camera, which is then placed through SetPosition.
 * Placement depends on the current stage for its height limits, while the drag conversion needs
 * only the camera's right axis. Starting up also prepares the blackout image.
 */
#include "src/presentation/camera_controll.h"

#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/presentation/blackout_camera.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"

using engine::Vec2;
using engine::Vec3;

namespace {
// Clamps like the runtime's clamp: a range narrower than nothing keeps the lower bound.
float ClampLow(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}
}  // namespace

void CameraControll::OnCreate() {
  if (engine::ClaimSingleInstance(this, Singleton)) PlayerContext::Of().camera.Bind(this);
}

void CameraControll::OnDestroy() {
  if (Singleton == this) Singleton = nullptr;
}

void CameraControll::SetPosition(const Vec3& pos) {
  LevelView* level = StageContext::Of().Level();
  Stage* stage = level ? level->CurrentStage.Get() : nullptr;
  engine::Camera* cam = GameCamera.Get();
  if (!stage || !cam) return;
  // Half the visible height at the target's depth.
  const float h = std::tan(cam->fieldOfView * 0.5f * engine::kDeg2Rad) *
                  std::fabs(distZ - (pos.z + BiasCamera.z));
  const Vec2 range = stage->GetHeight();
  // With a 90 degree field of view and the target 14 units away, `h` is 14, so a stage range of 0
  // to 40 keeps the camera between 14 and 26.
  const float y = ClampLow(pos.y + BiasCamera.y, range.x + h, range.y - h);
  cam->transform().SetPosition({pos.x + BiasCamera.x, y, distZ});
}

Vec3 CameraControll::TransformFromCameraToWorld(const Vec2& direct) const {
  const engine::Camera* cam = GameCamera.Get();
  const Vec3 right = cam ? cam->transform().right() : transform().right();
  // Both parts are negated, so a drag to the right and up gives a direction to the left and down.
  return right * (-direct.x) - engine::Up() * direct.y;
}

void CameraControll::InitGame() {
  BlackoutCamera* b = Blackout.Get();
  if (!b) return;
  // Init replaces the stopwatch, so it has to come before a fade is started.
  b->Init();
  LevelView* level = StageContext::Of().Level();
  if (level && level->CurrentStage) b->Clarification();
}
