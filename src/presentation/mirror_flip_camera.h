#pragma once
// Shows the whole rendered view of its camera mirrored left to right. Only the drawing
// changes: the camera's position and axes (and so the aim's screen-to-world conversion)
// stay as they are.

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"

class MirrorFlipCamera : public engine::Component, public engine::CameraCallbacks {
 public:
  engine::Ref<engine::Camera> camera;
  // Written by the level controller at every stage load.
  bool flipHorizontal = false;
  // The camera made last; the level controller mirrors the first stage of even levels.
  static inline engine::Ref<MirrorFlipCamera> Current;
  static void SetFlipHorizontal(bool on);

  void OnCreate() override;
  void OnPreCull(engine::Camera& cam) override;
  void OnPreRender(engine::Camera& cam) override;
  void OnPostRender(engine::Camera& cam) override;
};
