#pragma once
// The renderer as a runtime module. Each frame it raises every camera's hooks and, when it
// has a graphics device, draws each camera (sky, opaque, outlines, transparent) and then
// the overlays, and presents. Without a device (a null renderer) it still raises the
// camera hooks, so game logic behaves the same headless.
//
// Surfaces:
// - a window of the desktop shell (engine/platform/sdl_app.h) passes its GL context in;
// - CreateOffscreen draws into an offscreen GL surface (SDL's "offscreen" video driver,
//   no display needed), for screenshot tests, benchmarks and --screenshot.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/runtime.h"
#include "engine/render/dynamic_resolution.h"
#include "engine/render/texture.h"

namespace engine {

// A GL context the renderer draws with (created by the platform glue).
class GraphicsSurface {
 public:
  virtual ~GraphicsSurface() = default;
  virtual void MakeCurrent() = 0;
  virtual void Present() = 0;
  // Size of the drawable in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual void* GetProcAddress(const char* name) = 0;
  // True for OpenGL ES contexts.
  virtual bool isGles() const = 0;
  // The device's own name where GL_RENDERER hides it (a browser answers "WebKit WebGL");
  // empty where GL_RENDERER tells.
  virtual std::string deviceName() const { return {}; }
};

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int triangles = 0;
  int textureUploads = 0;  // textures sent to the device whole (new, changed or evicted)
};

class GraphicsDevice;

class RenderModule : public Module {
 public:
  // A null renderer: hooks only.
  RenderModule();
  // Draws into `surface`; throws std::runtime_error when GL cannot be loaded.
  explicit RenderModule(std::unique_ptr<GraphicsSurface> surface);
  ~RenderModule() override;

  // An offscreen renderer of the given size; null (with the reason in `error`) when no
  // offscreen GL context can be made on this machine.
  static std::unique_ptr<RenderModule> CreateOffscreen(int width, int height,
                                                       std::string* error = nullptr);

  void Render() override;
  // Renders one frame now (outside the frame loop; tests and tools).
  void RenderFrame();

  bool hasDevice() const { return device_ != nullptr; }
  GraphicsSurface* surface() const { return surface_.get(); }
  // Reads back the frame last rendered (before presenting). Empty for a null renderer.
  Image CaptureLastFrame() const { return lastFrame_; }
  // Keep a copy of every frame for CaptureLastFrame (off by default: it costs a read-back).
  void SetCaptureFrames(bool on) { capture_ = on; }
  // Off: frames raise the camera hooks only, as a null renderer does, and draw nothing
  // (Screenshot still draws). Software GL spends most of a screenshot test drawing frames
  // nobody looks at while the scene plays towards the moment the picture shows.
  void SetDrawFrames(bool on) { draw_ = on; }
  // Renders a frame and writes it as PNG; false (with a log line) on failure.
  bool Screenshot(const std::filesystem::path& png);
  const RenderStats& stats() const { return stats_; }
  // The 3D view's size as a scale of the frame (0.5 .. 1): fixed (the default, at 1), or
  // chosen every frame from the measured frame times (nullopt: dynamic resolution; a
  // software rasteriser keeps 1, stretching costs it more than it saves). The interface
  // is always drawn at full size.
  void SetRenderScale(std::optional<float> fixed);
  // The scale the last frame's 3D view was drawn at.
  float renderScale() const { return lastScale_; }
  // With vsync, presenting waits for the display: that wait is left out of the frame time
  // (the desktop window turns it on).
  void SetPresentWaitsForDisplay(bool on) { presentWaits_ = on; }
  // Blocks until the device has finished every submitted frame (benchmarks).
  void WaitForGpu();
  // GL_RENDERER of the device (and the surface's name for it), or "null".
  std::string deviceName() const;
  // Mesa's llvmpipe or softpipe, or SwiftShader (a browser's software GL).
  bool softwareRasteriser() const;

 private:
  void RaiseHooksOnly();

  std::unique_ptr<GraphicsSurface> surface_;
  std::unique_ptr<GraphicsDevice> device_;
  Image lastFrame_;
  RenderStats stats_;
  bool capture_ = false;
  bool draw_ = true;
  std::optional<float> fixedScale_ = 1.0f;
  DynamicResolution dynamic_;
  float lastScale_ = 1.0f;
  bool presentWaits_ = false;
};

}  // namespace engine
