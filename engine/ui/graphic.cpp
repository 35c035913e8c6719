/*
 * Holds the colour, tint and fade behaviour shared by drawn widgets. CrossFadeColor records a fade
 * and enters the graphic in one static list; TickGraphicFades advances that list and prunes it. A
 * fade changes only tint_, which drawColor multiplies into the colour.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_internal.h"

namespace engine::ui {

namespace {
std::vector<Ref<Graphic>>& Fading() {
  static std::vector<Ref<Graphic>> list;
  return list;
}
}  // namespace

void TickGraphicFades(float scaledDt, float realDt) {
  auto& list = Fading();
  std::vector<Ref<Graphic>> snapshot = list;
  for (auto& g : snapshot)
    if (g) g->TickFade(scaledDt, realDt);
  // Also drops fades that OnDisable ended, since it leaves their entries in the list.
  std::erase_if(list, [](const Ref<Graphic>& g) { return !g || !g->isFading(); });
}

SceneObject* CreateWidget(std::string name, SceneObject* parent) {
  SceneObject* o = World::Current().CreateObject(std::move(name), parent);
  o->AddComponent<RectTransform>();
  return o;
}

void Graphic::OnCreate() { EnsureRect(gameObject()); }

void Graphic::OnDisable() {
  if (fadeLeft_ > 0) {
    tint_ = fadeTo_;
    fadeLeft_ = 0;
  }
}

RectTransform& Graphic::rectTransform() const { return EnsureRect(gameObject()); }

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(); }

Color Graphic::drawColor() const {
  return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale,
                             bool useAlpha) {
  // Without useAlpha the opacity is pinned to its value at this moment, even in the middle of a
  // fade.
  Color to = useAlpha ? target : target.WithAlpha(tint_.a);
  if (duration <= 0 || !gameObject().activeInHierarchy()) {
    tint_ = to;
    fadeLeft_ = 0;
    return;
  }
  // Starting from the present tint lets a new fade take over a running one without a jump.
  fadeFrom_ = tint_;
  fadeTo_ = to;
  fadeDuration_ = duration;
  fadeLeft_ = duration;
  fadeRealTime_ = ignoreTimeScale;
  auto& list = Fading();
  // A second entry would tick the same fade twice a frame.
  if (std::find(list.begin(), list.end(), Ref<Graphic>(this)) == list.end()) list.push_back(this);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  Color to = tint_.WithAlpha(alpha);
  // Keeps a running fade's final red, green and blue, so changing the opacity does not freeze the
  // colour part-way.
  if (fadeLeft_ > 0) to = fadeTo_.WithAlpha(alpha);
  CrossFadeColor(to, duration, ignoreTimeScale, true);
}

void Graphic::TickFade(float scaledDt, float realDt) {
  if (fadeLeft_ <= 0) return;
  fadeLeft_ -= fadeRealTime_ ? realDt : scaledDt;
  if (fadeLeft_ <= 0) {
    fadeLeft_ = 0;
    tint_ = fadeTo_;
    return;
  }
  // With 0.125 s left of 0.5 s, the tint is 0.75 of the way.
  tint_ = Lerp(fadeFrom_, fadeTo_, 1.0f - fadeLeft_ / fadeDuration_);
}

bool Graphic::HitTest(Vec2 screenPoint, const WidgetFrame& frame) const {
  Vec2 local;
  return frame.toScreen.Invert(screenPoint, local) && frame.rect.Contains(local);
}

}  // namespace engine::ui
