/*
 * Mirrors the picture by flipping x in the projection matrix before culling, then inverts face
 * culling just for the drawing. The static setter acts on the camera created last.
 */
#include "src/presentation/mirror_flip_camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/scene_object.h"

void MirrorFlipCamera::OnCreate() {
  camera = GetComponent<engine::Camera>();
  Current = this;
}

void MirrorFlipCamera::SetFlipHorizontal(bool on) {
  if (MirrorFlipCamera* m = Current.Get()) m->flipHorizontal = on;
}

void MirrorFlipCamera::OnPreCull(engine::Camera& cam) {
  if (&cam != camera.Get()) return;
  // Starting from fresh matrices matters: flipping last frame's projection again would undo the
  // mirror every second frame.
  cam.ResetWorldToCameraMatrix();
  cam.ResetProjectionMatrix();
  const float sx = flipHorizontal ? -1.0f : 1.0f;
  cam.SetProjectionMatrix(cam.projectionMatrix() *
                          glm::scale(engine::Mat4(1), engine::Vec3(sx, 1, 1)));
}

void MirrorFlipCamera::OnPreRender(engine::Camera& cam) {
  // Mirrored geometry turns its faces around; swap culling so nothing vanishes.
  if (&cam == camera.Get()) cam.invertCulling = flipHorizontal;
}

void MirrorFlipCamera::OnPostRender(engine::Camera& cam) {
  if (&cam == camera.Get()) cam.invertCulling = false;
}
