#pragma once
// The game camera: it looks at the play plane from a fixed depth and follows a target,
// offset by a fixed bias, without ever showing anything above or below the current
// stage's height range. It also turns screen drags into world directions for the aim.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"

#include "src/player/player_context.h"

class BlackoutCamera;

class CameraControll : public engine::Component, public IFollowCamera {
 public:
  static inline engine::Ref<CameraControll> Singleton;

  // Authored.
  engine::Ref<engine::Camera> GameCamera;
  engine::Ref<BlackoutCamera> Blackout;
  engine::Vec3 BiasCamera{0, 1.5f, 0};
  float distZ = -14;

  // Places the camera for target `pos`; nothing while the level has no current stage.
  void SetPosition(const engine::Vec3& pos) override;
  // A screen-plane direction as a world direction (same length).
  engine::Vec3 TransformFromCameraToWorld(const engine::Vec2& direct) const override;
  const engine::Camera* ViewCamera() const override { return GameCamera.Get(); }
  // Ties the blackout to stage loads; called when the camera starts. A stage already on
  // screen by then is faded in at once, so the view never stays covered.
  void InitGame();

  void OnCreate() override;
  void Start() override { InitGame(); }
  void OnDestroy() override;
};
