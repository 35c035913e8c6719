#include "engine/render/render_module.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/render_settings.h"

namespace engine {

class GraphicsDevice {};

RenderModule::RenderModule() { RenderSettings::Reset(); }

RenderModule::RenderModule(std::unique_ptr<GraphicsSurface> surface) : surface_(std::move(surface)) {
  RenderSettings::Reset();
}

RenderModule::~RenderModule() { Graphics::ClearQueue(); }

std::unique_ptr<RenderModule> RenderModule::CreateOffscreen(int, int, std::string* error) {
  if (error) *error = "offscreen rendering is not available";
  return nullptr;
}

void RenderModule::Render() { RenderFrame(); }

void RenderModule::RaiseHooksOnly() {
  stats_ = {};
  for (Camera* cam : Camera::allCameras()) {
    cam->RaisePreCull();
    cam->RaisePreRender();
    cam->RaisePostRender();
    ++stats_.cameras;
  }
}

void RenderModule::RenderFrame() {
  RaiseHooksOnly();
  Graphics::ClearQueue();
}

bool RenderModule::Screenshot(const std::filesystem::path& png) {
  RenderFrame();
  return lastFrame_.WritePng(png);
}

std::string RenderModule::deviceName() const { return "null"; }

}  // namespace engine
