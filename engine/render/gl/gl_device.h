#pragma once
// The GL side of the renderer (private to engine/render). Written against the subset of
// GL 3.3 core and GLES 3.0 that both share, so the same code runs on phones.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glad/gl.h>

#include "engine/platform/input.h"
#include "engine/render/draw_list.h"
#include "engine/render/graphics.h"
#include "engine/render/texture.h"

namespace engine {

class Camera;
class GraphicsSurface;
struct RenderStats;

// Everything one camera's draws need that does not change per draw.
struct ViewState {
  Mat4 view{1};
  Mat4 projection{1};
  Vec3 eye{0};
  bool invertCulling = false;
};

class GraphicsDevice {
 public:
  explicit GraphicsDevice(GraphicsSurface& surface);
  ~GraphicsDevice();
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  const std::string& name() const { return name_; }
  bool softwareRasteriser() const { return softwareRasteriser_; }

  // Draws into `area` of the target (the whole of it, or a letterbox); `clear`: wipe the
  // whole target first (unless the first camera covers it anyway).
  void BeginFrame(ScreenArea area, RenderStats& stats, bool clear);
  // The cameras' drawing goes to a target `scale` (0.5 .. 1) of the area's size; below 1
  // it is an offscreen target that EndScene stretches over the area, before the
  // overlays are drawn at full size.
  void BeginScene(float scale);
  void EndScene();
  int sceneWidth() const { return sceneW_; }
  int sceneHeight() const { return sceneH_; }
  // Viewport and clearing for one camera; its sky is drawn by DrawItems, before the solid
  // geometry.
  void BeginCamera(const Camera& camera, const ViewState& view);
  void DrawItems(const std::vector<DrawItem>& items, const ViewState& view);
  void DrawOverlays();
  Image ReadPixels() const;
  void Finish() { glFinish(); }
  void EndFrame();
  // Waits until the previous frame's drawing is done, then marks where this one ends: at
  // most one frame in flight, as a swap chain keeps it.
  void WaitForPreviousFrame();

 private:
  GLsync previousFrame_ = nullptr;

  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
    size_t vboBytes = 0, iboBytes = 0;
    int64_t lastUsed = 0;
  };
  struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
    const void* storage = nullptr;
    int64_t lastUsed = 0;
    bool keep = false;
  };
  struct Program {
    GLuint id = 0;
    uint64_t viewSerial = 0;
    std::unordered_map<std::string, GLint> uniforms;
    GLint U(const char* name);
  };
  class Canvas;

  GpuMesh& Upload(const Mesh& mesh);
  GLuint Bind(const Texture* texture, int unit);
  GLuint BindView(const TextureView& view, int unit);
  GLuint BindPixels(GpuTexture& g, uint64_t version, int w, int h, const uint8_t* rgba, bool linear,
                    bool repeat, int unit);
  // One instanced draw: `count` items sharing mesh, sub-mesh, material and sidedness,
  // whose matrices start at instance `first` of this camera's instance buffer.
  struct Batch {
    const DrawItem* item = nullptr;
    int first = 0;
    int count = 0;
  };
  struct InstanceData {
    float model[16];
    float normal[9];
  };
  static constexpr GLuint kInstanceFirstAttrib = 4;  // mat4 model (4..7), mat3 normal (8..10)
  static constexpr GLuint kInstanceAttribs = 7;
  void AddInstance(const DrawItem& item);
  void DrawBatch(const Batch& batch, const ViewState& view, bool outlinePass);
  void DrawSky(const Material& sky, const ViewState& view, Vec2 size);
  enum Variant { kLit = 1, kFog = 2, kTex = 4, kOutline = 8, kAdditive = 16, kVariants = 32 };
  Program& MeshProgram(int variant, const ViewState& view);
  void SetCulling(bool twoSided, bool frontInstead, bool invert);
  void Evict();

  GraphicsSurface& surface_;
  std::string name_;
  bool gles_ = false;
  bool softwareRasteriser_ = false;  // Mesa's llvmpipe or softpipe, or SwiftShader
  Program meshPrograms_[kVariants];
  Program ui_;
  Program sky_;
  // What the sky grid was last built for: it is rebuilt only when one of these changes.
  struct SkyKey {
    Mat4 viewProjection{0};
    Vec2 size{0};
    Color top, horizon, bottom;
    float exponent = 0;
    bool operator==(const SkyKey&) const = default;
  };
  SkyKey skyKey_;
  std::shared_ptr<Material> pendingSky_;
  Vec2 skySize_{0};
  uint64_t viewSerial_ = 0;
  GLuint uiVao_ = 0, uiVbo_ = 0;
  GLuint instanceVbo_ = 0;
  GLuint skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0;
  int skyIndexCount_ = 0;
  std::vector<Vertex2D> skyVerts_;
  std::vector<InstanceData> instances_;
  std::unordered_map<uint64_t, GpuMesh> meshes_;
  std::unordered_map<uint64_t, GpuTexture> textures_;
  std::unordered_map<uint64_t, GpuTexture> views_;
  int64_t frame_ = 0;
  int width_ = 0, height_ = 0;
  int originX_ = 0, originY_ = 0;  // the drawn area's corner in the target
  int sceneW_ = 0, sceneH_ = 0;
  // The scaled scene target (renderbuffers: blitting needs no texture and GLES 3.0 has both).
  GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  int targetW_ = 0, targetH_ = 0;
  bool targetComplete_ = false;  // the target at its present size can be drawn into
  bool sceneScaled_ = false;
  RenderStats* stats_ = nullptr;
};

}  // namespace engine
