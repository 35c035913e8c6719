#include "engine/render/render_module.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/sdl/sdl_surface.h"
#include "engine/render/camera.h"
#include "engine/render/driver_allocations.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/graphics.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Sphere-against-frustum test in clip space planes (Gribb-Hartmann).
bool Visible(const Bounds& b, const Mat4& viewProj) {
  float radius = glm::length(b.extents);
  if (radius <= 0) radius = 1e-3f;
  Mat4 m = glm::transpose(viewProj);
  const Vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                          m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  for (const Vec4& p : planes) {
    float len = glm::length(Vec3(p));
    if (len <= 0) continue;
    if ((glm::dot(Vec3(p), b.center) + p.w) / len < -radius) return false;
  }
  return true;
}

}  // namespace

RenderModule::RenderModule() = default;

RenderModule::RenderModule(std::unique_ptr<GraphicsSurface> surface)
    : surface_(std::move(surface)) {
  if (surface_) device_ = std::make_unique<GraphicsDevice>(*surface_);
}

RenderModule::~RenderModule() {
  device_.reset();
  surface_.reset();
  Graphics::ClearQueue();
  Graphics::SetInvertCulling(false);
  // The next runtime starts from the default look.
  RenderSettings::Reset();
}

std::unique_ptr<RenderModule> RenderModule::CreateOffscreen(int width, int height,
                                                            std::string* error) {
  auto surface = CreateOffscreenSurface(width, height, error);
  if (!surface) return nullptr;
  try {
    auto module = std::make_unique<RenderModule>(std::move(surface));
    const ScreenArea area = Screen::GameArea(width, height);
    Screen::SetSize(area.width, area.height);
    return module;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

void RenderModule::Render() { RenderFrame(); }

void RenderModule::RaiseHooksOnly() {
  for (Camera* cam : Camera::allCameras()) {
    cam->RaisePreCull();
    cam->RaisePreRender();
    cam->RaisePostRender();
    ++stats_.cameras;
  }
}

void RenderModule::RenderFrame() {
  stats_ = {};
  if (!device_ || !draw_ || !World::HasCurrent()) {
    if (World::HasCurrent()) RaiseHooksOnly();
    Graphics::ClearQueue();
    return;
  }
  // Draw calls may compile shader variants inside the driver.
  DriverAllocations driver;
  surface_->MakeCurrent();
  const ScreenArea area = Screen::GameArea(surface_->width(), surface_->height());
  const bool letterboxed = area.width != surface_->width() || area.height != surface_->height();
  Screen::SetSize(area.width, area.height);
  std::vector<Camera*> cameras = Camera::allCameras();
  bool covered = !cameras.empty() && cameras[0]->rect.x <= 0 && cameras[0]->rect.y <= 0 &&
                 cameras[0]->rect.width >= 1 && cameras[0]->rect.height >= 1 &&
                 (cameras[0]->clearFlags == CameraClearFlags::Skybox ||
                  cameras[0]->clearFlags == CameraClearFlags::SolidColor);
  device_->BeginFrame(area, stats_, !covered || letterboxed);
  float scale = 1.0f;
  if (fixedScale_) {
    scale = *fixedScale_;
  } else if (device_->softwareRasteriser()) {
    // Measured with two rasteriser threads: stretching the smaller view over the window
    // costs a software rasteriser more than the pixels it saves (a real stage at half
    // size took longer than at full size), so its view stays at full size.
    scale = 1.0f;
  } else if (Runtime::HasCurrent() && Runtime::Current().frameStats().count() > 0) {
    // The frame before this one (this frame's time is recorded once it ends).
    scale = dynamic_.Update(Runtime::Current().frameStats().lastMs());
  } else {
    scale = dynamic_.scale();
  }
  device_->BeginScene(scale);
  lastScale_ =
      static_cast<float>(device_->sceneWidth()) / static_cast<float>(std::max(area.width, 1));

  std::vector<Renderer*> renderers = World::Current().FindObjectsOfType<Renderer>();
  DrawList list;
  for (Camera* cam : cameras) {
    if (cam->IsDestroyed() || !cam->isActiveAndEnabled()) continue;
    ++stats_.cameras;
    cam->RaisePreCull();
    ViewState view;
    view.view = cam->worldToCameraMatrix();
    view.projection = cam->projectionMatrix();
    view.eye = cam->transform().position();
    Mat4 viewProj = view.projection * view.view;
    list.items.clear();
    for (Renderer* r : renderers) {
      if (r->IsDestroyed() || !r->isActiveAndEnabled()) continue;
      if (!(cam->cullingMask & Layers::Bit(r->gameObject().layer()))) continue;
      if (!Visible(r->bounds(), viewProj)) continue;
      r->Collect(*cam, list);
    }
    for (const auto& q : Graphics::queued()) {
      if (!(cam->cullingMask & Layers::Bit(q.layer))) continue;
      list.Add({.mesh = q.mesh.get(),
                .model = q.model,
                .material = q.material.get(),
                .subMesh = q.subMesh});
    }
    cam->RaisePreRender();
    // The hooks may have changed the matrices or the culling switches.
    view.view = cam->worldToCameraMatrix();
    view.projection = cam->projectionMatrix();
    view.invertCulling = cam->invertCulling || Graphics::invertCulling();
    device_->BeginCamera(*cam, view);
    device_->DrawItems(list.items, view);
    cam->RaisePostRender();
  }
  device_->EndScene();
  device_->DrawOverlays();
  if (capture_) lastFrame_ = device_->ReadPixels();
  device_->EndFrame();
  // The controller's frame times must hold the pixel work, which the device would
  // otherwise carry over into the next frame, out of sight of the measure. Waiting for it
  // costs the overlap of this frame's drawing with the next frame's logic, so only a live
  // controller asks for it.
  if (!fixedScale_ && !device_->softwareRasteriser()) device_->Finish();
  const auto before = std::chrono::steady_clock::now();
  surface_->Present();
  if (presentWaits_ && Runtime::HasCurrent())
    Runtime::Current().AddWaitedSeconds(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
  // A software rasteriser draws behind the frame loop, and where no swap holds the loop
  // back (an offscreen window) the loop ran some 80 frames ahead of the picture, then
  // stopped for the whole backlog at once (a third of a second, just as the start screen
  // came up). The wait is the frame's pixel work, so it counts in the frame's time.
  if (device_->softwareRasteriser()) device_->WaitForPreviousFrame();
  Graphics::ClearQueue();
}

void RenderModule::SetRenderScale(std::optional<float> fixed) {
  if (fixed) fixed = std::clamp(*fixed, 0.5f, 1.0f);
  fixedScale_ = fixed;
  dynamic_.Reset(fixed.value_or(1.0f));
}

bool RenderModule::Screenshot(const std::filesystem::path& png) {
  if (!device_) {
    Log::Error("cannot take a screenshot without a graphics device: " + png.string());
    return false;
  }
  bool keepCapture = capture_, keepDraw = draw_;
  capture_ = draw_ = true;
  RenderFrame();
  capture_ = keepCapture;
  draw_ = keepDraw;
  return lastFrame_.WritePng(png);
}

void RenderModule::WaitForGpu() {
  if (device_) device_->Finish();
}

std::string RenderModule::deviceName() const { return device_ ? device_->name() : "null"; }

bool RenderModule::softwareRasteriser() const { return device_ && device_->softwareRasteriser(); }

}  // namespace engine
