// Drawing the canvases with the renderer: overlay canvases in its overlay pass after every
// camera; camera canvases as meshes standing in front of their camera, so 3D objects in
// front of the plane (the shop's preview hero) draw over the interface.

#include "engine/ui/ui_draw.h"

#include <map>
#include <memory>
#include <vector>

#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

namespace {

// After every camera-canvas mesh of the same camera and any other transparent draw.
constexpr int kCameraCanvasQueue = 4000;

Camera* DrawingCamera(const Canvas& c) {
  if (c.renderMode() != RenderMode::ScreenSpaceCamera) return nullptr;
  if (auto cam = RefCast<Camera>(c.worldCamera()); cam && cam->isActiveAndEnabled())
    return cam.Get();
  if (c.worldCamera()) return nullptr;  // its camera is switched off: nothing to draw through
  return Camera::main();
}

struct CameraCanvasMesh {
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
  std::vector<std::shared_ptr<Material>> materials;
};

std::map<uint32_t, CameraCanvasMesh>& CameraMeshes() {
  static std::map<uint32_t, CameraCanvasMesh> m;
  return m;
}

void QueueThroughCamera(const Canvas& c, const Camera& cam) {
  UiDrawList list = c.BuildDrawList();
  CameraCanvasMesh& cm = CameraMeshes()[c.handle().index];
  Mesh& mesh = *cm.mesh;
  mesh.name = "canvas " + c.gameObject().name();
  mesh.vertices.clear();
  mesh.indices.clear();
  mesh.subMeshes.clear();
  Vec3 normal = -cam.transform().forward();
  float dist = c.planeDistance();
  for (size_t b = 0; b < list.batches.size(); ++b) {
    const UiBatch& batch = list.batches[b];
    SubMesh sm{static_cast<uint32_t>(mesh.indices.size()), 0};
    const auto& v = batch.vertices;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
      auto base = static_cast<uint32_t>(mesh.vertices.size());
      for (size_t k = 0; k < 3; ++k) {
        const UiVertex& u = v[i + k];
        mesh.vertices.push_back(
            {cam.ScreenToWorldPoint({u.position.x, u.position.y, dist}), normal, u.uv, u.color});
      }
      // Front faces wind counter-clockwise on screen.
      Vec2 p0 = v[i].position, p1 = v[i + 1].position, p2 = v[i + 2].position;
      bool ccw = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y) > 0;
      mesh.indices.insert(mesh.indices.end(),
                          {base, ccw ? base + 1 : base + 2, ccw ? base + 2 : base + 1});
    }
    sm.indexCount = static_cast<uint32_t>(mesh.indices.size()) - sm.firstIndex;
    mesh.subMeshes.push_back(sm);
    if (cm.materials.size() <= b)
      cm.materials.push_back(Material::Create("canvas", {1, 1, 1, 1}, ShaderKind::Sprite));
    Material& mat = *cm.materials[b];
    mat.mainTexture = batch.texture;
    mat.renderQueue = kCameraCanvasQueue + c.sortingOrder() * 64 + static_cast<int>(b);
  }
  mesh.MarkChanged();
  for (size_t b = 0; b < list.batches.size(); ++b)
    Graphics::DrawMesh(cm.mesh, Mat4(1), cm.materials[b], kLayerUI, static_cast<int>(b));
}

}  // namespace

void QueueCameraCanvases() {
  std::vector<Canvas*> canvases = Canvas::ActiveCanvases();
  auto& meshes = CameraMeshes();
  std::erase_if(meshes, [&](const auto& kv) {
    for (Canvas* c : canvases)
      if (c->handle().index == kv.first) return false;
    return true;
  });
  for (Canvas* c : canvases)
    if (Camera* cam = DrawingCamera(*c)) QueueThroughCamera(*c, *cam);
}

void DrawScreenCanvases(Canvas2D& out) {
  // The surface may differ from the size the layout used.
  float sx = out.width() / static_cast<float>(std::max(1, Screen::width()));
  float sy = out.height() / static_cast<float>(std::max(1, Screen::height()));
  std::vector<Vertex2D> verts;
  for (Canvas* c : Canvas::ActiveCanvases()) {
    if (c->renderMode() == RenderMode::ScreenSpaceCamera && (DrawingCamera(*c) || c->worldCamera()))
      continue;
    UiDrawList list = c->BuildDrawList();
    for (const UiBatch& b : list.batches) {
      verts.clear();
      for (const UiVertex& u : b.vertices)
        verts.push_back({{u.position.x * sx, u.position.y * sy}, u.uv, u.color});
      out.DrawTriangles(verts.data(), verts.size(), b.texture.get());
    }
  }
}

OverlayId InstallCanvasOverlay() { return Overlays::Add(kCanvasOverlayOrder, DrawScreenCanvases); }

}  // namespace engine::ui
