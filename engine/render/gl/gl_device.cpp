/*
 * Draws frames through OpenGL or OpenGL ES: instanced meshes, a gradient sky, and batched 2D
 * triangles on top. A frame runs from BeginFrame through BeginScene, BeginCamera, DrawItems,
 * EndScene and DrawOverlays to EndFrame, and each step relies on state left by the one before: the
 * drawn area, the scaled target, the pending sky. DrawItems turns its list into batches that index
 * one shared instance buffer, and DrawBatch picks a shader variant for each. GPU copies of meshes
 * and textures are looked up by id or key, refreshed when their version changes, stamped with the
 * frame number on use and dropped by Evict once they go stale.
 */
#include "engine/render/gl/gl_device.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/driver_allocations.h"
#include "engine/render/render_module.h"
#include "engine/render/render_settings.h"

namespace engine {
namespace {

// Lighting, fog and fade are worked out per vertex and folded into one colour: the faces
// here are flat or small, fog is linear in depth, and a software rasteriser then spends
// almost nothing per pixel (every value handed to the fragment stage costs set-up per
// triangle and interpolation per pixel). Only textured draws keep the fog factor apart,
// since the texture comes between colour and fog. Compiled in variants (LIT, FOG, TEX,
// OUTLINE, ADDITIVE) so each draw runs only the work it needs.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// Per instance: draws of one mesh with one material share a single instanced call.
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMat;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uColor;
uniform float uFade;
uniform vec4 uOutlineColor;
uniform float uOutline;
uniform vec3 uOutlineCenter;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 vColor;
#ifdef TEX
out vec2 vUv;
#ifdef FOG
out float vFog;
#endif
#endif
void main() {
  vec4 world = aModel * vec4(aPos, 1.0);
#if defined(OUTLINE) || defined(LIT)
  vec3 n = normalize(aNormalMat * aNormal);
#endif
#ifdef OUTLINE
  // The shell grows away from the mesh centre rather than along the normals, so
  // hard-edged meshes (boxes) keep a closed outline.
  world.xyz += normalize(mat3(aModel) * (aPos - uOutlineCenter) + n * 1e-4) * uOutline;
  vec4 c = vec4(uOutlineColor.rgb, uOutlineColor.a * uColor.a);
#else
  vec4 c = uColor * aColor;
#endif
  vec4 viewPos = uView * world;
#if defined(LIT) && !defined(OUTLINE)
  c.rgb *= uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0);
#endif
  c.a *= uFade;
#ifdef FOG
  float fog = clamp((uFogRange.y + viewPos.z) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
#if defined(TEX)
  vFog = fog;
#elif defined(ADDITIVE)
  c.rgb *= fog;
#else
  c.rgb = mix(uFogColor, c.rgb, fog);
#endif
#endif
#ifdef TEX
  vUv = aUv;
#endif
  vColor = c;
  gl_Position = uProj * viewPos;
}
)";

// The inputs must match what kMeshVs writes under the same defines. Without TEX the vertex stage
// has already folded fog into the colour, so nothing is left to do here. The fog factor is 1 in
// clear air and 0 in full fog: with a range of 10 to 50, a point 30 ahead gets (50 - 30) / 40 =
// 0.5. Additive draws fade towards black, since adding black leaves the picture unchanged.
const char* kMeshFs = R"(
in vec4 vColor;
#ifdef TEX
in vec2 vUv;
#ifdef FOG
in float vFog;
#endif
uniform sampler2D uTex;
uniform vec3 uFogColor;
#endif
out vec4 fragColor;
void main() {
#ifdef TEX
  vec4 c = vColor * texture(uTex, vUv);
#ifdef FOG
#ifdef ADDITIVE
  c.rgb *= vFog;
#else
  c.rgb = mix(uFogColor, c.rgb, vFog);
#endif
#endif
  fragColor = c;
#else
  fragColor = vColor;
#endif
}
)";

// Positions are pixels from the bottom left corner: at a width of 1920, x = 480 becomes 480 / 1920
// * 2 - 1 = -0.5. SCREEN_SPACE is defined by the prefix LinkProgram puts in front, so this source
// does not compile without it.
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
SCREEN_SPACE out vec2 vUv;
SCREEN_SPACE out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Colour stays at location 2, as in the interface layout, because both read Vertex2D; the texture
// coordinate is simply not fetched.
const char* kSkyVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
SCREEN_SPACE out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The alpha is forced to 1, so the alpha of the gradient's colours has no effect on what is
// written.
const char* kSkyFs = R"(
SCREEN_SPACE in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, 1.0); }
)";

// There is no untextured variant: plain triangles are drawn with the white texture, which leaves
// the vertex colour as it is.
const char* kUiFs = R"(
SCREEN_SPACE in vec2 vUv;
SCREEN_SPACE in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

// Hands the caller a compiled shader to delete. On failure the shader is deleted first and the
// driver's log travels in the exception, cut to fit the buffer.
GLuint CompileShader(GLenum type, const std::string& src) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  // Null lengths tell OpenGL to read the string up to its terminator.
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw std::runtime_error(std::string("shader compile failed: ") + log);
  }
  return s;
}

// The version directive has to come before everything else in the source, so the shader texts
// carry none and get it from here, followed by the defines. Each define must end in a newline, or
// it would run into the next line of the shader.
GLuint LinkProgram(bool gles, const char* vs, const char* fs, const std::string& defines = {}) {
  // Screen-space draws (sky, interface) have w = 1 everywhere: where the language allows,
  // their values are interpolated without the per-pixel perspective divide.
  std::string prefix =
      (gles
           ? "#version 300 es\nprecision highp float;\nprecision highp int;\n#define SCREEN_SPACE\n"
           : "#version 330 core\n#define SCREEN_SPACE noperspective\n") +
      defines;
  GLuint v = CompileShader(GL_VERTEX_SHADER, prefix + vs);
  GLuint f = CompileShader(GL_FRAGMENT_SHADER, prefix + fs);
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked for deletion, so the program keeps working and the shaders
  // go when it does.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    throw std::runtime_error(std::string("shader link failed: ") + log);
  }
  return p;
}

void SetColor4(GLint loc, const Color& c) { glUniform4f(loc, c.r, c.g, c.b, c.a); }

// A round soft dot: what particles look like without a texture of their own.
const Texture* SoftDot() {
  // Built at the first call and kept until the process ends, so the returned pointer stays valid
  // between frames. Only alpha is written; the colour bytes stay as a new Texture has them.
  static std::shared_ptr<Texture> dot = [] {
    const int n = 32;
    auto t = std::make_shared<Texture>(n, n);
    t->name = "SoftDot";
    auto& px = t->pixels().rgba;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Takes the pixel's centre to the range -1 to 1: column 0 gives 0.5 / 32 * 2 - 1 =
        // -0.96875 and column 31 gives 0.96875, so the dot is symmetric.
        float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1,
              dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
        // Falls from 1 in the middle to 0 at radius 1; the corners lie further out and are clamped
        // to 0.
        float a = Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
        // The gain makes a solid core: up to radius 0.375 the fall-off is at least 0.625, which
        // times 1.6 reaches 1.
        a = Clamp01(a * 1.6f);
        // Offset 3 is the alpha byte of an RGBA pixel, and the added 0.5 rounds to the nearest
        // value instead of down.
        px[static_cast<size_t>(y * n + x) * 4 + 3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
      }
    return t;
  }();
  return dot.get();
}

}  // namespace

// Asks the driver once per name and remembers the answer, including -1 for a uniform the variant
// does not have. OpenGL ignores writes to location -1, so callers can set uniforms without
// checking which variant they hold.
GLint GraphicsDevice::Program::U(const char* n) {
  auto it = uniforms.find(n);
  if (it != uniforms.end()) return it->second;
  GLint loc = glGetUniformLocation(id, n);
  uniforms.emplace(n, loc);
  return loc;
}

// Batches 2D triangles by texture and clip rectangle.
class GraphicsDevice::Canvas : public Canvas2D {
 public:
  // Keeps a reference to the device, which must outlive the canvas.
  explicit Canvas(GraphicsDevice& d) : d_(d) {}
  // The last batch has no later call to push it out, so it is drawn here. The canvas must
  // therefore be destroyed while the interface program and blending are still set.
  ~Canvas() override { Flush(); }
  int width() const override { return d_.width_; }
  int height() const override { return d_.height_; }
  void DrawTriangles(const Vertex2D* v, size_t count, const Texture* texture) override {
    if (!texture) texture = Texture::White().get();
    // Flush draws with the remembered texture, so it has to run before that is replaced. On the
    // first call nothing is queued and it returns at once.
    if (texture != texture_ || viewBound_) Flush();
    texture_ = texture;
    viewBound_ = false;
    // Triangles are kept in the order they were given, so later ones cover earlier ones just as if
    // each call had drawn at once.
    verts_.insert(verts_.end(), v, v + count);
  }
  // The view is remembered but its pixels are read only when the batch is flushed, so they must
  // stay valid until then. A new version of the same key also ends the batch, because the queued
  // triangles were meant for the old pixels.
  void DrawTriangles(const Vertex2D* v, size_t count, const TextureView& view) override {
    if (!viewBound_ || view.key != view_.key || view.rgba != view_.rgba ||
        view.version != view_.version)
      Flush();
    view_ = view;
    viewBound_ = true;
    verts_.insert(verts_.end(), v, v + count);
  }
  // Nested clips can only shrink: inside a clip from 0 to 100, pushing 50 to 200 gives 50 to 100.
  // The flush comes first because the queued triangles belong to the clip that was in force when
  // they were added.
  void PushClip(Vec2 lo, Vec2 hi) override {
    Flush();
    if (!clips_.empty()) {
      lo = glm::max(lo, clips_.back().first);
      hi = glm::min(hi, clips_.back().second);
    }
    // Rectangles that do not overlap would come out with hi below lo, and glScissor rejects
    // negative sizes. With lo 120 and hi 100 this stores 120 to 120, an empty clip that hides
    // everything.
    clips_.push_back({lo, glm::max(lo, hi)});
    ApplyClip();
  }
  // Goes back to the enclosing clip, or to no clip when the stack runs empty. A pop without a
  // matching push does no harm.
  void PopClip() override {
    Flush();
    if (!clips_.empty()) clips_.pop_back();
    ApplyClip();
  }
  // Draws the queue with whichever of texture_ and view_ was set last, then empties it. It sets
  // neither program nor blending: DrawOverlays has done that before the canvas exists.
  void Flush() {
    if (verts_.empty()) return;
    glBindVertexArray(d_.uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, d_.uiVbo_);
    // Replaces the whole store instead of writing into it, so the driver need not wait for an
    // earlier batch that is still being read from the same buffer.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex2D)),
                 verts_.data(), GL_STREAM_DRAW);
    if (viewBound_)
      d_.BindView(view_, 0);
    else
      d_.Bind(texture_, 0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size()));
    if (d_.stats_) {
      ++d_.stats_->drawCalls;
      d_.stats_->triangles += static_cast<int>(verts_.size() / 3);
    }
    verts_.clear();
  }

 private:
  // Puts the innermost clip in force. It must be called with an empty queue, which is why both
  // callers flush first.
  void ApplyClip() {
    if (clips_.empty()) {
      glDisable(GL_SCISSOR_TEST);
      return;
    }
    auto [lo, hi] = clips_.back();
    glEnable(GL_SCISSOR_TEST);
    // Clips are relative to the drawn area, while the scissor box counts from the window's corner,
    // hence the added origin. Fractions are cut off: 10.7 becomes 10.
    glScissor(static_cast<GLint>(lo.x) + d_.originX_, static_cast<GLint>(lo.y) + d_.originY_,
              static_cast<GLsizei>(hi.x - lo.x), static_cast<GLsizei>(hi.y - lo.y));
  }
  GraphicsDevice& d_;
  std::vector<Vertex2D> verts_;
  // Not owned: the texture must live until the batch that uses it is flushed.
  const Texture* texture_ = nullptr;
  TextureView view_;
  // Tells which of texture_ and view_ the queued triangles belong to.
  bool viewBound_ = false;
  // Each entry is already cut to the ones below it, so the last entry alone is the effective clip.
  std::vector<std::pair<Vec2, Vec2>> clips_;
};

// The surface must outlive the device, since the destructor makes it current again. Throws when
// the OpenGL functions cannot be loaded or a shader does not build.
GraphicsDevice::GraphicsDevice(GraphicsSurface& surface) : surface_(surface) {
  DriverAllocations driver;
  surface_.MakeCurrent();
  gles_ = surface_.isGles();
  // The loader takes a plain function pointer, so the lambda captures nothing and the surface
  // travels through the user argument.
  auto loader = [](void* user, const char* n) -> GLADapiproc {
    return reinterpret_cast<GLADapiproc>(static_cast<GraphicsSurface*>(user)->GetProcAddress(n));
  };
  int version =
      gles_ ? gladLoadGLES2UserPtr(loader, &surface_) : gladLoadGLUserPtr(loader, &surface_);
  if (!version) throw std::runtime_error("cannot load the OpenGL functions");
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // glGetString may return null, which a std::string cannot be built from.
  name_ = std::string(r ? r : "?") + " / " + (v ? v : "?");
  if (const std::string own = surface_.deviceName(); !own.empty()) name_ += " (" + own + ")";
  // Known by the renderer's name alone. DrawItems uses this to decide whether a flush in mid-frame
  // is worth it.
  softwareRasteriser_ = name_.find("llvmpipe") != std::string::npos ||
                        name_.find("softpipe") != std::string::npos ||
                        name_.find("SwiftShader") != std::string::npos;

  // These two programs are needed in any case; the mesh variants are linked by MeshProgram when a
  // draw first asks for them.
  ui_.id = LinkProgram(gles_, kUiVs, kUiFs);
  sky_.id = LinkProgram(gles_, kSkyVs, kSkyFs);
  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  // The vertex array records the layout below together with the buffer bound at that moment, so
  // drawing later needs only the array bound again.
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                        reinterpret_cast<void*>(offsetof(Vertex2D, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                        reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                        reinterpret_cast<void*>(offsetof(Vertex2D, color)));
  glBindVertexArray(0);
}

// Delete calls act on the current context, so the surface is made current first. Objects created
// on demand are checked before they are deleted.
GraphicsDevice::~GraphicsDevice() {
  DriverAllocations driver;
  surface_.MakeCurrent();
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
  for (auto& [id, t] : views_) glDeleteTextures(1, &t.id);
  glDeleteVertexArrays(1, &uiVao_);
  glDeleteBuffers(1, &uiVbo_);
  if (sceneFbo_) {
    glDeleteFramebuffers(1, &sceneFbo_);
    glDeleteRenderbuffers(1, &sceneColor_);
    glDeleteRenderbuffers(1, &sceneDepth_);
  }
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (previousFrame_) glDeleteSync(previousFrame_);
  if (skyVao_) {
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteBuffers(1, &skyVbo_);
    glDeleteBuffers(1, &skyIbo_);
  }
  for (auto& p : meshPrograms_)
    if (p.id) glDeleteProgram(p.id);
  glDeleteProgram(ui_.id);
  glDeleteProgram(sky_.id);
}

// Returns the mesh's GPU copy, creating it at first use and refreshing it when the version has
// moved on. The mesh's vertex array is left bound. Stamping lastUsed here is what keeps a drawn
// mesh from being evicted.
GraphicsDevice::GpuMesh& GraphicsDevice::Upload(const Mesh& mesh) {
  GpuMesh& g = meshes_[mesh.id()];
  g.lastUsed = frame_;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    // These advance once per instance instead of once per vertex. Their pointers are not set here,
    // because DrawBatch aims them at a different slice of the instance buffer for each batch.
    for (GLuint a = kInstanceFirstAttrib; a < kInstanceFirstAttrib + kInstanceAttribs; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  } else {
    glBindVertexArray(g.vao);
  }
  if (g.version != mesh.version()) {
    // Meshes rebuilt every frame (lines, particles) get a streaming buffer.
    GLenum usage = g.version == 0 ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
    // Sizes in bytes, to compare with the capacity the buffers already have.
    size_t vb = mesh.vertices.size() * sizeof(Vertex), ib = mesh.indices.size() * sizeof(uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    // Reallocates at the first upload and when the data has outgrown the store, otherwise writes
    // in place. A store of 4000 bytes takes a later 3000 in place and still counts as 4000, while
    // 5000 replaces it.
    if (vb > g.vboBytes || usage == GL_STATIC_DRAW) {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vb), mesh.vertices.data(), usage);
      g.vboBytes = vb;
    } else {
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), mesh.vertices.data());
    }
    // The index buffer binding is part of the vertex array's state, so the mesh's own array must
    // be bound here, as both branches above see to.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    if (ib > g.iboBytes || usage == GL_STATIC_DRAW) {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ib), mesh.indices.data(),
                   usage);
      g.iboBytes = ib;
    } else {
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), mesh.indices.data());
    }
    g.version = mesh.version();
  }
  return g;
}

// Common end of Bind and BindView: binds the cached texture to the unit and uploads only when
// something has changed. The bytes are read during the call and not needed afterwards.
GLuint GraphicsDevice::BindPixels(GpuTexture& g, uint64_t version, int w, int h,
                                  const uint8_t* rgba, bool linear, bool repeat, int unit) {
  g.lastUsed = frame_;
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  // The address is compared too, so pixels that have moved to another buffer are sent again even
  // under the same version and size.
  if (g.version != version || g.width != w || g.height != h || g.storage != rgba) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (stats_) ++stats_->textureUploads;
    GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // Only level 0 exists. The default minifying filter expects mipmaps, and a texture left with
    // it would count as incomplete and not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = version;
    g.width = w;
    g.height = h;
    g.storage = rgba;
  }
  return g.id;
}

// A missing or empty texture is replaced by the white one, so the draw still shows its vertex
// colour.
GLuint GraphicsDevice::Bind(const Texture* texture, int unit) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) texture = Texture::White().get();
  const Image& img = texture->image();
  GpuTexture& g = textures_[texture->id()];
  // Copied at each bind, because Evict sees only the GPU entry and not the Texture.
  g.keep = texture->keepOnDevice;
  return BindPixels(g, texture->version(), img.width, img.height, img.rgba.data(),
                    texture->filterLinear, texture->repeat, unit);
}

// Views have a table of their own, so their keys cannot collide with texture ids. A view without
// pixels falls back to white, and the edges are clamped.
GLuint GraphicsDevice::BindView(const TextureView& view, int unit) {
  if (!view.rgba || view.width <= 0 || view.height <= 0) return Bind(nullptr, unit);
  return BindPixels(views_[view.key], view.version, view.width, view.height, view.rgba, view.linear,
                    false, unit);
}

// Resets the state of the frame. The statistics are kept by pointer until EndFrame, so they must
// live that long. The area may be smaller than the window, as with a letterbox.
void GraphicsDevice::BeginFrame(ScreenArea area, RenderStats& stats, bool clear) {
  ++frame_;
  width_ = area.width;
  height_ = area.height;
  originX_ = area.x;
  originY_ = area.y;
  stats_ = &stats;
  // Starts the scene at full size, so cameras work even when BeginScene is not called.
  sceneW_ = width_;
  sceneH_ = height_;
  sceneScaled_ = false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // glClear obeys the scissor box and the depth mask. Both are opened first, or leftovers of the
  // last frame would keep part of the window from being cleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  if (clear) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // The viewport does not limit glClear, so the clear above covers the whole window, including any
  // bars around the drawn area.
  glViewport(originX_, originY_, width_, height_);
}

// Chooses where the 3D view is drawn: straight into the window at full size, otherwise into an
// offscreen target that EndScene stretches over the drawn area. An area of 1280 by 720 at scale
// 0.55 gives a target of 704 by 396.
void GraphicsDevice::BeginScene(float scale) {
  scale = std::clamp(scale, 0.25f, 1.0f);
  sceneW_ = std::max(1, static_cast<int>(static_cast<float>(width_) * scale + 0.5f));
  sceneH_ = std::max(1, static_cast<int>(static_cast<float>(height_) * scale + 0.5f));
  // Tests the rounded sizes, not the scale: a scale just below 1 can round back to the full size,
  // and then the extra copy is saved.
  sceneScaled_ = sceneW_ < width_ || sceneH_ < height_;
  if (!sceneScaled_) {
    sceneW_ = width_;
    sceneH_ = height_;
    return;
  }
  if (!sceneFbo_) {
    glGenFramebuffers(1, &sceneFbo_);
    glGenRenderbuffers(1, &sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  // Storage is made again only when the size differs from the last target; a steady scale reuses
  // it.
  if (targetW_ != sceneW_ || targetH_ != sceneH_) {
    targetW_ = sceneW_;
    targetH_ = sceneH_;
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sceneW_, sceneH_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sceneW_, sceneH_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    // Asked once per size, not every frame: in a browser the question is a round trip to
    // the GPU process that waits for everything queued before it (it cost the page's
    // thread some 25 ms a frame in headless Chromium).
    targetComplete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  if (!targetComplete_) {
    // Drawing at full size is always possible: fall back to it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // With the flag off, BeginCamera uses window coordinates and EndScene does nothing, so the
    // rest of the frame needs no special case.
    sceneScaled_ = false;
    sceneW_ = width_;
    sceneH_ = height_;
    return;
  }
  glViewport(0, 0, sceneW_, sceneH_);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Stretches the scaled scene into the window and makes the window the target again. It has to come
// before DrawOverlays, which would otherwise draw into the small target. At full size there is
// nothing to do.
void GraphicsDevice::EndScene() {
  if (!sceneScaled_) return;
  // A blit is cut by the scissor box, and BeginCamera leaves its own switched on.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Over the drawn area only: a letterbox's bars stay as BeginFrame cleared them.
  glBlitFramebuffer(0, 0, sceneW_, sceneH_, originX_, originY_, originX_ + width_,
                    originY_ + height_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  sceneScaled_ = false;
  if (stats_) ++stats_->drawCalls;
}

// Confines drawing to the camera's rectangle and clears it as the camera asks. A sky is not drawn
// here but left in pendingSky_ for DrawItems.
void GraphicsDevice::BeginCamera(const Camera& camera, const ViewState&) {
  Vec4 r = camera.pixelRect();
  GLint x = originX_, y = originY_;
  if (sceneScaled_) {
    // The camera's rectangle, in the scaled scene target (which has no letterbox: the
    // stretch puts it in the drawn area).
    const float sx = static_cast<float>(sceneW_) / static_cast<float>(std::max(width_, 1));
    // The lower bound of 1 avoids dividing by zero for an empty area. With 1280 pixels drawn as
    // 704 the factor is 0.55, so a camera at x = 640 and 640 wide lands at 352, 352 wide.
    const float sy = static_cast<float>(sceneH_) / static_cast<float>(std::max(height_, 1));
    r = {r.x * sx, r.y * sy, r.z * sx, r.w * sy};
    x = 0;
    y = 0;
  }
  x += static_cast<GLint>(r.x);
  y += static_cast<GLint>(r.y);
  auto w = static_cast<GLsizei>(r.z + 0.5f), h = static_cast<GLsizei>(r.w + 0.5f);
  glViewport(x, y, w, h);
  // The viewport does not hold back glClear; without the scissor box this camera's clear would
  // wipe what other cameras have drawn beside it.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glDepthMask(GL_TRUE);
  auto sky = RenderSettings::skybox();
  // Drops a sky left by a camera whose items were never drawn, so it cannot show up in this one.
  pendingSky_.reset();
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
      if (sky && sky->shader == ShaderKind::Sky) {
        // Colour is left alone, because the sky will cover every pixel of the rectangle. The size
        // kept is the scaled one, in pixels of the current target.
        glClear(GL_DEPTH_BUFFER_BIT);
        pendingSky_ = sky;
        skySize_ = {r.z, r.w};
        break;
      }
      // Without a usable sky material the camera falls back to its background colour.
      [[fallthrough]];
    case CameraClearFlags::SolidColor:
      glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    // Keeps the colours already there, so this camera's picture lies over the earlier ones
    // whatever their depth.
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
}

namespace {

// Keeps the samples of a row of the gradient that linear interpolation between kept
// neighbours cannot stand in for: every dropped sample of every line across (`lines`
// of them, `stride` apart) lies within `tol` of the straight colour ramp between the
// kept samples around it.
std::vector<int> KeptSamples(const std::vector<Color>& c, int count, int lines, int step,
                             int stride, float tol) {
  // `step` leads to the next sample along a line and `stride` to the next line, so the same code
  // thins rows and columns of one array.
  auto at = [&](int i, int line) -> const Color& {
    return c[static_cast<size_t>(i * step + line * stride)];
  };
  // Whether every sample strictly between a and b can be dropped. Alpha is not compared, since the
  // sky shader does not use it.
  auto fits = [&](int a, int b) {
    for (int line = 0; line < lines; ++line)
      for (int i = a + 1; i < b; ++i) {
        Color want = at(i, line), got = Lerp(at(a, line), at(b, line),
                                             static_cast<float>(i - a) / static_cast<float>(b - a));
        if (std::fabs(want.r - got.r) > tol || std::fabs(want.g - got.g) > tol ||
            std::fabs(want.b - got.b) > tol)
          return false;
      }
    return true;
  };
  // Greedy: from each kept sample it reaches forward until the ramp first fails, then keeps the
  // last end that held. Neighbours have nothing between them, so each round advances by at least
  // one. The first and last samples are always kept: 65 equal colours give just 0 and 64.
  std::vector<int> kept{0};
  for (int a = 0; a < count - 1;) {
    int b = a + 1;
    while (b + 1 < count && fits(a, b + 1)) ++b;
    kept.push_back(b);
    a = b;
  }
  return kept;
}

}  // namespace

// Rebuilds the sky's triangles only when something they depend on has changed, then draws them
// over the camera's rectangle. `size` is that rectangle in target pixels.
void GraphicsDevice::DrawSky(const Material& sky, const ViewState& view, Vec2 size) {
  // The gradient depends on the view direction only, so it is worked out on the CPU at a
  // fine grid of screen points and drawn as the few large triangles that reproduce it to
  // within a fraction of one colour step. Large triangles matter on a software
  // rasteriser: a screen tile covered by one of them is filled in one go.
  const Color top = sky.GetColor("_TopColor"), horizon = sky.GetColor("_HorizonColor");
  const Color bottom = sky.GetColor("_BottomColor");
  // A material without an exponent gets a linear blend. Zero is kept out because pow(0, 0) is 1,
  // which would put the top colour right on the horizon.
  const float e = std::max(sky.HasProperty("_Exponent") ? sky.GetFloat("_Exponent") : 1.0f, 1e-3f);
  // Rotation only: moving the camera does not change the sky.
  const Mat4 rotation = Mat4(glm::mat3(view.view));
  // Holds everything the colours and positions below are made from; a new input to the gradient
  // must be added here too, or the old triangles would stay. A camera that only moves keeps its
  // key.
  SkyKey key{view.projection * rotation, size, top, horizon, bottom, e};
  if (!skyVao_ || !(key == skyKey_)) {
    skyKey_ = key;
    const Mat4 inv = glm::inverse(key.viewProjection);
    auto colorAt = [&](float nx, float ny) {
      // Takes a point of the far plane back to the world. With the translation gone this is a
      // direction from the eye, and its normalised y runs from -1 straight down through 0 at the
      // horizon to 1 straight up. With t = 0.25 and an exponent of 0.5 the colour is halfway from
      // horizon to top.
      Vec4 w = inv * Vec4(nx, ny, 1, 1);
      float t = Normalized(Vec3(w) / w.w).y;
      return t >= 0 ? Lerp(horizon, top, std::pow(t, e)) : Lerp(horizon, bottom, std::pow(-t, e));
    };
    // Gives 65 by 25 samples, 1625 in all, so even with none dropped the vertex numbers fit the
    // 16-bit indices.
    constexpr int kRows = 64, kColumns = 24;
    constexpr float kTolerance = 0.6f / 255.0f;
    std::vector<Color> fine;
    fine.reserve((kRows + 1) * (kColumns + 1));
    for (int row = 0; row <= kRows; ++row)
      for (int col = 0; col <= kColumns; ++col)
        fine.push_back(colorAt(static_cast<float>(col) / kColumns * 2 - 1,
                               static_cast<float>(row) / kRows * 2 - 1));
    // A row goes only if it can be spared in all 25 columns, and below a column only if it can be
    // spared in all 65 rows. What remains is still a full grid, which the index loop relies on.
    const std::vector<int> rows =
        KeptSamples(fine, kRows + 1, kColumns + 1, kColumns + 1, 1, kTolerance);
    const std::vector<int> cols =
        KeptSamples(fine, kColumns + 1, kRows + 1, 1, kColumns + 1, kTolerance);
    skyVerts_.clear();
    for (int row : rows)
      for (int col : cols) {
        float fx = static_cast<float>(col) / kColumns, fy = static_cast<float>(row) / kRows;
        skyVerts_.push_back({{fx * size.x, fy * size.y},
                             {0, 0},
                             fine[static_cast<size_t>(row * (kColumns + 1) + col)]});
      }
    std::vector<uint16_t> idx;
    const auto stride = static_cast<uint16_t>(cols.size());
    // Each cell becomes two triangles sharing the diagonal from a to c. With 3 kept columns the
    // first cell has a = 0, b = 1, d = 3 and c = 4, giving 0, 1, 4 and 0, 4, 3.
    for (size_t i = 0; i + 1 < rows.size(); ++i)
      for (size_t j = 0; j + 1 < cols.size(); ++j) {
        auto a = static_cast<uint16_t>(i * stride + j), b = static_cast<uint16_t>(a + 1);
        auto d = static_cast<uint16_t>(a + stride), c = static_cast<uint16_t>(d + 1);
        idx.insert(idx.end(), {a, b, c, a, c, d});
      }
    skyIndexCount_ = static_cast<int>(idx.size());
    if (!skyVao_) {
      glGenVertexArrays(1, &skyVao_);
      glGenBuffers(1, &skyVbo_);
      glGenBuffers(1, &skyIbo_);
      glBindVertexArray(skyVao_);
      glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                            reinterpret_cast<void*>(offsetof(Vertex2D, position)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                            reinterpret_cast<void*>(offsetof(Vertex2D, color)));
    }
    // Must be bound before the index buffer, because that binding is stored in the vertex array.
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint16_t)),
                 idx.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skyVerts_.size() * sizeof(Vertex2D)),
                 skyVerts_.data(), GL_STATIC_DRAW);
  }
  // First in the frame and over every pixel, with no depth test: the cheapest way for a
  // rasteriser to fill the screen (the solid geometry then covers it where it stands).
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(sky_.id);
  glUniform2f(sky_.U("uScreen"), size.x, size.y);
  glBindVertexArray(skyVao_);
  glDrawElements(GL_TRIANGLES, skyIndexCount_, GL_UNSIGNED_SHORT, nullptr);
  // Depth writes go back on for the solids. DrawItems switches the depth test on again, and
  // DrawBatch sets blending and culling for itself.
  glDepthMask(GL_TRUE);
  if (stats_) {
    ++stats_->drawCalls;
    stats_->triangles += skyIndexCount_ / 3;
  }
}

// `frontInstead` keeps the back faces, as outlines need, and `invert` is for views that reverse
// the winding of triangles. Two-sided wins over both.
void GraphicsDevice::SetCulling(bool twoSided, bool frontInstead, bool invert) {
  if (twoSided) {
    glDisable(GL_CULL_FACE);
    return;
  }
  glEnable(GL_CULL_FACE);
  glCullFace(frontInstead ? GL_FRONT : GL_BACK);
  glFrontFace(invert ? GL_CW : GL_CCW);
}

// Returns the program of a variant, in use and with the camera's values set. The variant's bits
// are the index into the table, and the program is built when first needed.
GraphicsDevice::Program& GraphicsDevice::MeshProgram(int variant, const ViewState& view) {
  Program& p = meshPrograms_[static_cast<size_t>(variant)];
  if (!p.id) {
    std::string defines;
    if (variant & kLit) defines += "#define LIT\n";
    if (variant & kFog) defines += "#define FOG\n";
    if (variant & kTex) defines += "#define TEX\n";
    if (variant & kOutline) defines += "#define OUTLINE\n";
    if (variant & kAdditive) defines += "#define ADDITIVE\n";
    p.id = LinkProgram(gles_, kMeshVs, kMeshFs, defines);
  }
  glUseProgram(p.id);
  // DrawItems raises viewSerial_ at each call, so a program gets these values at its first batch
  // of the call and keeps them for the rest. Changes to the render settings between batches of one
  // call are not picked up by programs already set.
  if (p.viewSerial != viewSerial_) {
    // Per-camera values, set once per program and camera.
    p.viewSerial = viewSerial_;
    glUniformMatrix4fv(p.U("uView"), 1, GL_FALSE, &view.view[0][0]);
    glUniformMatrix4fv(p.U("uProj"), 1, GL_FALSE, &view.projection[0][0]);
    glUniform1i(p.U("uTex"), 0);
    Vec3 sun = RenderSettings::sunDirection();
    Color sc = RenderSettings::sunColor(), amb = RenderSettings::ambientLight(),
          fc = RenderSettings::fogColor();
    glUniform3f(p.U("uSunDir"), sun.x, sun.y, sun.z);
    glUniform3f(p.U("uSunColor"), sc.r, sc.g, sc.b);
    glUniform3f(p.U("uAmbient"), amb.r, amb.g, amb.b);
    glUniform3f(p.U("uFogColor"), fc.r, fc.g, fc.b);
    glUniform2f(p.U("uFogRange"), RenderSettings::fogStartDistance(),
                RenderSettings::fogEndDistance());
  }
  return p;
}

// Draws one batch in a single instanced call, either as itself or as its outline shell. The
// instance data must already be in instanceVbo_, with batch.first counting instances from its
// start.
void GraphicsDevice::DrawBatch(const Batch& batch, const ViewState& view, bool outlinePass) {
  const DrawItem& item = *batch.item;
  const Material& m = *item.material;
  SubMesh sm = item.mesh->GetSubMesh(item.subMesh);
  if (sm.indexCount == 0 || batch.count == 0) return;
  const bool additive = m.shader == ShaderKind::Additive;
  const Texture* tex = m.mainTexture.get();
  // Particles and additive draws without a texture become soft dots instead of hard squares.
  if (!tex && (m.shader == ShaderKind::Particle || additive)) tex = SoftDot();
  // An outline is neither lit nor textured, so its bit takes the place of LIT and keeps TEX out.
  int variant = 0;
  if (outlinePass)
    variant |= kOutline;
  else if (m.shader == ShaderKind::Lit)
    variant |= kLit;
  if (RenderSettings::fog()) variant |= kFog;
  if (tex && !outlinePass) variant |= kTex;
  if (additive) variant |= kAdditive;
  Program& p = MeshProgram(variant, view);

  GpuMesh& g = Upload(*item.mesh);
  SetColor4(p.U("uColor"), m.color());
  glUniform1f(p.U("uFade"), m.fade());
  glUniform1f(p.U("uOutline"), outlinePass ? m.outline() : 0.0f);
  if (outlinePass) {
    // The shell grows away from this point, given in the mesh's own space as the vertices are.
    SetColor4(p.U("uOutlineColor"), m.GetColor("_OutlineColor"));
    Vec3 c = item.mesh->bounds().center;
    glUniform3f(p.U("uOutlineCenter"), c.x, c.y, c.z);
  }
  if (variant & kTex) Bind(tex, 0);
  if (m.isTransparent()) {
    glEnable(GL_BLEND);
    // Both weigh the source by its alpha; additive draws then keep all of what is behind them,
    // which makes their result independent of order.
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces test depth but do not write it, so one of them cannot hide another drawn
    // after it.
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  // The outline pass shows only the shell's far side, which leaves a rim around the mesh.
  // Two-sided is ignored there, as the near side of the shell would cover the mesh.
  SetCulling(item.twoSided && !outlinePass, outlinePass, view.invertCulling);
  glBindVertexArray(g.vao);
  // GLES 3.0 has no base instance: the batch's slice of the instance buffer is reached by
  // pointing the per-instance attributes at it.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
  const size_t base = static_cast<size_t>(batch.first) * sizeof(InstanceData);
  // A mat4 attribute takes four locations, one per column of four floats, so each lies 16 bytes
  // after the last.
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(
        kInstanceFirstAttrib + c, 4, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * 4 * sizeof(float)));
  // The normal matrix follows in the next three locations, with columns of three floats, 12 bytes
  // apart.
  for (GLuint c = 0; c < 3; ++c)
    glVertexAttribPointer(
        kInstanceFirstAttrib + 4 + c, 3, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<void*>(base + offsetof(InstanceData, normal) + c * 3 * sizeof(float)));
  // The submesh's start is passed as a byte offset: first index 36 lies at byte 36 * 4 = 144.
  glDrawElementsInstanced(
      GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
      reinterpret_cast<void*>(static_cast<uintptr_t>(sm.firstIndex) * sizeof(uint32_t)),
      batch.count);
  if (stats_) {
    ++stats_->drawCalls;
    stats_->triangles += static_cast<int>(sm.indexCount / 3) * batch.count;
  }
}

namespace {

// Says which draws can share one instanced call. The model matrix is left out because it travels
// per instance; a new DrawItem field that changes how a draw looks would have to be compared here.
bool SameBatch(const DrawItem& a, const DrawItem& b) {
  return a.mesh == b.mesh && a.subMesh == b.subMesh && a.material == b.material &&
         a.twoSided == b.twoSided;
}

struct BatchKeyHash {
  // Uses the same four fields as SameBatch, so equal items always hash alike, as the map requires.
  // A field may be left out here, but one that SameBatch ignores must not be added.
  size_t operator()(const DrawItem* d) const {
    size_t h = std::hash<const void*>()(d->mesh);
    h ^= std::hash<const void*>()(d->material) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h ^ (static_cast<size_t>(d->subMesh) << 1) ^ static_cast<size_t>(d->twoSided);
  }
};
struct BatchKeyEq {
  bool operator()(const DrawItem* a, const DrawItem* b) const { return SameBatch(*a, *b); }
};

}  // namespace

// Appends one instance, so the calling order decides which slice a batch covers.
void GraphicsDevice::AddInstance(const DrawItem& item) {
  InstanceData d;
  std::memcpy(d.model, &item.model[0][0], sizeof d.model);
  // The inverse transpose keeps normals at right angles to stretched surfaces: a scale of 2 along
  // x gives a normal scale of 0.5 along x. The shader normalises the result.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(item.model)));
  std::memcpy(d.normal, &nm[0][0], sizeof d.normal);
  instances_.push_back(d);
}

// Sorts and groups the items, uploads all their instances at once, then draws sky, solids,
// outlines and blended draws in that order. Pointers into `items` are used throughout, so the list
// must not change during the call.
void GraphicsDevice::DrawItems(const std::vector<DrawItem>& items, const ViewState& view) {
  std::vector<const DrawItem*> opaque, transparent;
  for (const auto& it : items) {
    if (!it.mesh || !it.material || it.material->shader == ShaderKind::Sky) continue;
    // A fully faded material draws nothing, so it is skipped before any sorting or upload. Only
    // materials that have the property are judged by it.
    if (it.material->fade() <= 0 && it.material->HasProperty("_Fade")) continue;
    (it.material->isTransparent() ? transparent : opaque).push_back(&it);
  }
  struct Sorted {
    const DrawItem* item;
    float depth;
  };
  // Distance in front of the camera, measured at the centre of the mesh's bounds. The view looks
  // along negative z, so a centre at z = -5 gives 5.
  auto depthOf = [&](const DrawItem* it) {
    Vec3 c = Vec3(it->model * Vec4(it->mesh->bounds().center, 1));
    return -(view.view * Vec4(c, 1)).z;
  };
  std::vector<Sorted> order;
  order.reserve(transparent.size());
  for (const DrawItem* it : transparent) order.push_back({it, depthOf(it)});
  // Queue and sorting order come before distance, so they can place a draw over a nearer one. The
  // sort is stable: full ties keep the order of the list.
  std::stable_sort(order.begin(), order.end(), [](const Sorted& a, const Sorted& b) {
    const Material& ma = *a.item->material;
    const Material& mb = *b.item->material;
    if (ma.renderQueue != mb.renderQueue) return ma.renderQueue < mb.renderQueue;
    if (a.item->sortingOrder != b.item->sortingOrder)
      return a.item->sortingOrder < b.item->sortingOrder;
    return a.depth > b.depth;  // far to near
  });

  // Opaque draws near to far, so hidden pixels fail the depth test before shading; draws
  // of the same mesh and material then merge into one instanced call, placed where its
  // nearest member stood.
  std::vector<Sorted> solid;
  solid.reserve(opaque.size());
  for (const DrawItem* it : opaque) solid.push_back({it, depthOf(it)});
  std::stable_sort(solid.begin(), solid.end(),
                   [](const Sorted& a, const Sorted& b) { return a.depth < b.depth; });
  std::vector<std::vector<const DrawItem*>> groups;
  {
    // Maps a kind of draw to its group's number, counted in order of first appearance. Near to far
    // A, B, A gives group 0 with both A and group 1 with B.
    std::unordered_map<const DrawItem*, size_t, BatchKeyHash, BatchKeyEq> index;
    for (const Sorted& s : solid) {
      auto [it, added] = index.try_emplace(s.item, groups.size());
      if (added) groups.emplace_back();
      groups[it->second].push_back(s.item);
    }
  }
  instances_.clear();
  std::vector<Batch> solidBatches, transparentBatches;
  for (const auto& group : groups) {
    // The batch is recorded before its instances are added, so the current size of instances_ is
    // the index of its first one.
    solidBatches.push_back(
        {group.front(), static_cast<int>(instances_.size()), static_cast<int>(group.size())});
    for (const DrawItem* it : group) AddInstance(*it);
  }
  // Blended draws keep their back-to-front order; only neighbours merge.
  for (const Sorted& s : order) {
    // Starts a batch only when the draw differs from the one just before: A, A, B, A becomes
    // batches of 2, 1 and 1. The count starts at 0 because the line below adds each draw, the
    // first included.
    if (transparentBatches.empty() || !SameBatch(*transparentBatches.back().item, *s.item))
      transparentBatches.push_back({s.item, static_cast<int>(instances_.size()), 0});
    ++transparentBatches.back().count;
    AddInstance(*s.item);
  }
  // One upload serves solids, outlines and blended draws, and has to precede the first DrawBatch,
  // which only points into the buffer.
  if (!instances_.empty()) {
    if (!instanceVbo_) glGenBuffers(1, &instanceVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(InstanceData)),
                 instances_.data(), GL_STREAM_DRAW);
  }

  // Makes every mesh program take the new camera's values at its next use.
  ++viewSerial_;
  // Drawn once and then forgotten, so a second call for the same camera does not paint the sky
  // over the first one's draws.
  if (pendingSky_) {
    DrawSky(*pendingSky_, view, skySize_);
    pendingSky_.reset();
  }
  glEnable(GL_DEPTH_TEST);
  // Equal depth passes, so of two surfaces at exactly the same depth the later one shows.
  glDepthFunc(GL_LEQUAL);
  for (const Batch& b : solidBatches) DrawBatch(b, view, false);
  // A software rasteriser starts on what it has been handed only at a flush; handing over
  // the sky and the solids here lets its threads fill them while this thread still sets up
  // outlines and blended draws. (Tiled phone GPUs would pay for a mid-frame flush.)
  if (softwareRasteriser_) glFlush();
  // Outlines reuse the solids' batches and instances. They come after all solids, so the depth
  // buffer already hides the parts of a shell that lie behind them.
  for (const Batch& b : solidBatches)
    if (b.item->material->outline() > 0) DrawBatch(b, view, true);
  for (const Batch& b : transparentBatches) DrawBatch(b, view, false);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws the interface at full size over the window, so the scene must have been ended first. The
// order of the triangles alone decides what covers what, as there is no depth test.
void GraphicsDevice::DrawOverlays() {
  glViewport(originX_, originY_, width_, height_);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(ui_.id);
  glUniform2f(ui_.U("uScreen"), static_cast<float>(width_), static_cast<float>(height_));
  glUniform1i(ui_.U("uTex"), 0);
  {
    Canvas canvas(*this);
    Overlays::DrawAll(canvas);
  }
  // A clip that was pushed and not popped would leave the scissor test on for later drawing.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

// Reads the drawn area from the framebuffer in use, without any bars around it. Rows come bottom
// first, as OpenGL delivers them.
Image GraphicsDevice::ReadPixels() const {
  Image img{width_, height_,
            std::vector<uint8_t>(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4)};
  // Rows are to follow each other without padding, matching the size of the buffer above.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(originX_, originY_, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // The frame buffer's alpha is what blending left behind, not transparency anyone sees:
  // the screen shows every pixel opaque, and so does a picture of it.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

// Lets go of the caller's statistics, so nothing is counted into them after the frame. Stale GPU
// copies are looked for every 60th frame only.
void GraphicsDevice::EndFrame() {
  stats_ = nullptr;
  if (frame_ % 60 == 0) Evict();
}

// Called once per frame, this keeps the processor from running more than about a frame ahead of
// the GPU. It waits for the fence set by the last call, at most two seconds (the limit is in
// nanoseconds), and sets a new one. The flush bit sends the fence on its way, as waiting for one
// that was never submitted would run into the limit.
void GraphicsDevice::WaitForPreviousFrame() {
  if (previousFrame_) {
    glClientWaitSync(previousFrame_, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64{2'000'000'000});
    glDeleteSync(previousFrame_);
  }
  previousFrame_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// At frame 600 the limit is 420: something last used at 419 goes, at 420 it stays. With a look
// every 60 frames, an unused copy lasts between 181 and 240 frames. Whatever is drawn again later
// is uploaded afresh by Upload or BindPixels.
void GraphicsDevice::Evict() {
  // Meshes and textures not drawn for a few seconds are gone or hidden: free their memory.
  const int64_t horizon = frame_ - 180;
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.lastUsed < horizon) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      // The OpenGL names are deleted first, since they are lost with the entry; erase then gives
      // the next position to go on from.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto* table : {&textures_, &views_}) {
    for (auto it = table->begin(); it != table->end();) {
      // Textures marked to be kept stay however long they go unused, until the device itself is
      // destroyed.
      if (it->second.lastUsed < horizon && !it->second.keep) {
        glDeleteTextures(1, &it->second.id);
        it = table->erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace engine
