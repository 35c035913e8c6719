#pragma once
// Base of everything the interface draws: a colour, a switch for whether it catches the
// pointer, and the tint that buttons cross-fade. The drawn colour is color x tint, so a
// button's tint never overwrites the colour game code set.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_mesh.h"

namespace engine::ui {

class Canvas;

class Graphic : public Component {
 public:
  const Color& color() const { return color_; }
  virtual void SetColor(const Color& c) { color_ = c; }
  // Keeps red, green and blue; replaces the opacity.
  void SetAlpha(float a) { SetColor(color_.WithAlpha(a)); }

  // Whether hit-testing sees this graphic (and so whether it blocks what is beneath).
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

  // The tint applied over `color`.
  const Color& tint() const { return tint_; }
  // Fades the tint to `target` over `duration` seconds (0: at once). With `ignoreTimeScale`
  // the fade runs on real time, otherwise on scaled time. `useAlpha` off keeps the
  // tint's current opacity.
  void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  bool isFading() const { return fadeLeft_ > 0; }
  // Advances a running fade; called by the interface module once per frame.
  void TickFade(float scaledDt, float realDt);

  // color x tint: what the vertices carry.
  Color drawColor() const;

  RectTransform& rectTransform() const;
  Canvas* canvas() const;

  // Whether `screenPoint` hits this graphic standing in `frame` (the raycast switch is
  // checked by callers).
  virtual bool HitTest(Vec2 screenPoint, const WidgetFrame& frame) const;
  bool HitTest(Vec2 screenPoint) const { return HitTest(screenPoint, rectTransform().Frame()); }
  // Appends this graphic's triangles in screen pixels, standing in `frame`.
  virtual void PopulateMesh(UiMesh& mesh, const WidgetFrame& frame) const = 0;
  void PopulateMesh(UiMesh& mesh) const { PopulateMesh(mesh, rectTransform().Frame()); }

  void OnCreate() override;
  void OnDisable() override;

 private:
  Color color_{1, 1, 1, 1};
  bool raycastTarget_ = true;
  Color tint_{1, 1, 1, 1};
  Color fadeFrom_{1, 1, 1, 1};
  Color fadeTo_{1, 1, 1, 1};
  float fadeDuration_ = 0;
  float fadeLeft_ = 0;
  bool fadeRealTime_ = true;
};

// A widget object: a new scene object with a RectTransform, under `parent` when given.
SceneObject* CreateWidget(std::string name, SceneObject* parent = nullptr);

}  // namespace engine::ui
