#pragma once
// A perspective camera. It looks along its transform's +z with +y up, like every object's
// forward; camera space follows the GL convention (looking down -z), so
// worldToCameraMatrix flips z and projectionMatrix is a GL clip matrix.
//
// Screen points are pixels with the origin at the bottom left of the camera's pixel rect;
// viewport points are 0..1 across it; z of both is the distance in front of the camera.
// The conversions always use the camera's own transform and settings: overriding the
// matrices (a mirrored projection, say) changes what is drawn, not where the game thinks a
// world point sits on the screen.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct ViewportRect {
  float x = 0, y = 0, width = 1, height = 1;
};

class Camera;

// Components on a camera's object may implement this to be called around its rendering.
class CameraCallbacks {
 public:
  virtual ~CameraCallbacks() = default;
  virtual void OnPreCull(Camera&) {}
  virtual void OnPreRender(Camera&) {}
  virtual void OnPostRender(Camera&) {}
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor = Color::FromHex(0x314D79);
  // Cameras render in increasing depth; a later one draws over an earlier one.
  float depth = 0;
  LayerMask cullingMask = Layers::kAll;
  ViewportRect rect;
  // Swaps front and back faces for this camera's draws (mirrored projections).
  bool invertCulling = false;

  // Raised in every rendered frame of this camera, in this order.
  Signal<Camera&> onPreCull;
  Signal<Camera&> onPreRender;
  Signal<Camera&> onPostRender;

  // The enabled camera tagged "MainCamera", else the first enabled camera; may be null.
  static Camera* main();
  // Enabled cameras on active objects, in rendering order.
  static std::vector<Camera*> allCameras();

  // Size of the target (the screen) this camera draws into.
  int pixelWidth() const;
  int pixelHeight() const;
  Vec4 pixelRect() const;  // x, y, width, height in screen pixels
  float aspect() const;

  // The matrices used for drawing: the defaults derived from the transform and the
  // settings above, unless overridden.
  Mat4 projectionMatrix() const;
  void SetProjectionMatrix(const Mat4& m);
  void ResetProjectionMatrix();
  Mat4 worldToCameraMatrix() const;
  void SetWorldToCameraMatrix(const Mat4& m);
  void ResetWorldToCameraMatrix();
  bool hasCustomProjection() const { return customProjection_; }
  bool hasCustomWorldToCamera() const { return customView_; }
  Mat4 defaultProjectionMatrix() const;
  Mat4 defaultWorldToCameraMatrix() const;

  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  // z is the distance in front of the camera at which the world point lies.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  Vec3 ViewportToScreenPoint(const Vec3& viewport) const;

  // Called by the renderer around this camera's drawing (signals and CameraCallbacks).
  void RaisePreCull();
  void RaisePreRender();
  void RaisePostRender();

  void OnEnable() override;
  void OnDisable() override;

 private:
  Mat4 projection_{1};
  Mat4 view_{1};
  bool customProjection_ = false;
  bool customView_ = false;
};

}  // namespace engine
