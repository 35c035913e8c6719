#pragma once
// A canvas: the root of a tree of widgets, laid out in reference units and drawn over the
// 3D view. The reference resolution is 1920x1080; the canvas scales to the screen matching
// its height (by default), so every phone aspect shows the full 1080 units of height and
// as much width as the aspect gives.

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_mesh.h"

namespace engine::ui {

enum class RenderMode {
  ScreenSpaceOverlay,  // over everything, after the 3D view
  ScreenSpaceCamera,   // drawn through `worldCamera` (the main camera when it is null)
};

class Canvas : public Component {
 public:
  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode m) { renderMode_ = m; }
  // The camera the canvas is drawn through in ScreenSpaceCamera mode. Any component type
  // is accepted so the toolkit does not depend on the renderer; the renderer's Camera is
  // what the draw pass looks for.
  Ref<Component> worldCamera() const { return worldCamera_; }
  void SetWorldCamera(Component* camera) { worldCamera_ = camera; }

  // How far in front of its camera a ScreenSpaceCamera canvas stands (world units): 3D
  // objects nearer than this draw over it, farther ones under it.
  float planeDistance() const { return planeDistance_; }
  void SetPlaneDistance(float d) { planeDistance_ = d; }

  // Canvases draw in ascending order; a higher order is on top (and hit first).
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

  Vec2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vec2 r) { referenceResolution_ = r; }
  // 0 matches the width, 1 the height, in between blends the two (logarithmically).
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m) { match_ = Clamp01(m); }

  // Screen pixels per canvas unit for the current screen.
  float scaleFactor() const;
  // The canvas rectangle in canvas units (pivot at its centre).
  Vec2 size() const;
  Rect rect() const;
  // Canvas units (relative to the centre) to screen pixels.
  Affine2 ToScreen() const;

  // Every enabled graphic under this canvas in draw order (parents before children,
  // siblings in order), with the frame it stands in. Hidden objects are left out.
  template <class F>
  void VisitGraphics(F&& fn) const;
  std::vector<Graphic*> GraphicsInDrawOrder() const;

  // Triangles of every graphic, in draw order, batched by texture.
  UiDrawList BuildDrawList() const;

  // Enabled canvases in draw order (ascending sorting order, then creation order).
  static std::vector<Canvas*> ActiveCanvases();

  void OnEnable() override;
  void OnDisable() override;

 private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  Ref<Component> worldCamera_;
  float planeDistance_ = 100.0f;
  int sortingOrder_ = 0;
  Vec2 referenceResolution_{1920, 1080};
  float match_ = 1.0f;
};

template <class F>
void Canvas::VisitGraphics(F&& fn) const {
  struct Walk {
    F& fn;
    void Visit(const SceneObject& o, const WidgetFrame& f, bool root) {
      if (!o.activeInHierarchy()) return;
      // A nested canvas draws on its own.
      if (!root && o.GetComponent<Canvas>()) return;
      for (const auto& c : o.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !g->IsDestroyed() && g->enabled())
          fn(*g, f);
      for (const auto& ch : o.children()) Visit(*ch, ChildFrame(*ch, f), false);
    }
  };
  Walk w{fn};
  w.Visit(gameObject(), {rect(), ToScreen(), scaleFactor()}, true);
}

}  // namespace engine::ui
