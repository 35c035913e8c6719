/*
 * Turns pointer, selection and interactable changes into one visual state per control, and tints
 * the target graphic to match. The event handlers only set flags and call EvaluateAndTransition,
 * which derives the state and starts a fade when it changed. Button adds the click, and
 * FindLiveControl looks up a usable control by name.
 */
#include "engine/ui/button.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

const Color& ColorBlock::ForState(SelectionState s) const {
  switch (s) {
    case SelectionState::Normal:
      return normalColor;
    case SelectionState::Highlighted:
      return highlightedColor;
    case SelectionState::Pressed:
      return pressedColor;
    case SelectionState::Selected:
      return selectedColor;
    case SelectionState::Disabled:
      return disabledColor;
  }
  return normalColor;
}

void Selectable::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  // A control that can no longer be used must not keep the selection.
  if (!on && EventSystem::currentSelectedGameObject() == &gameObject())
    EventSystem::SetSelectedGameObject(nullptr);
  EvaluateAndTransition();
}

void Selectable::SetColors(const ColorBlock& c) {
  colors_ = c;
  // Repaints at once, as the state itself has not changed. Before the first showing nothing is
  // needed, because OnEnable paints with the new colors.
  if (shownOnce_) DoStateTransition(state_, true);
}

Graphic* Selectable::targetGraphic() const {
  // An explicitly set graphic wins over one on the same object.
  if (targetGraphic_) return targetGraphic_.Get();
  return GetComponent<Graphic>();
}

Color Selectable::StateTint(SelectionState s) const {
  Color c = colors_.ForState(s);
  // The multiplier scales alpha along with the color channels.
  float m = colors_.colorMultiplier;
  return {c.r * m, c.g * m, c.b * m, c.a * m};
}

void Selectable::DoStateTransition(SelectionState s, bool instant) {
  if (!gameObject().activeInHierarchy()) return;
  if (transition_ != Transition::ColorTint) return;
  if (Graphic* g = targetGraphic())
    g->CrossFadeColor(StateTint(s), instant ? 0.0f : colors_.fadeDuration, true, true);
}

// The order of the tests is the priority: disabled, pressed, selected, highlighted, normal. A
// press dragged off the control is no longer shown as pressed, but returns to it if the pointer
// comes back while still down.
void Selectable::EvaluateAndTransition(bool instant) {
  SelectionState s = SelectionState::Normal;
  if (!interactable_)
    s = SelectionState::Disabled;
  else if (pointerDown_ && pointerInside_)
    s = SelectionState::Pressed;
  else if (hasSelection_)
    s = SelectionState::Selected;
  else if (pointerInside_)
    s = SelectionState::Highlighted;
  // Repeated events for the same state do not restart the fade.
  if (s == state_ && shownOnce_) return;
  state_ = s;
  shownOnce_ = true;
  DoStateTransition(s, instant);
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (interactable_) EventSystem::SetSelectedGameObject(&gameObject());
  pointerDown_ = true;
  // A press routed here by code may arrive without an enter.
  pointerInside_ = true;
  EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pointerDown_ = false;
  EvaluateAndTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  EvaluateAndTransition();
}

void Selectable::OnSelect() {
  hasSelection_ = true;
  EvaluateAndTransition();
}

void Selectable::OnDeselect() {
  hasSelection_ = false;
  EvaluateAndTransition();
}

void Selectable::OnEnable() {
  // Forces a repaint even if the state is still Normal, and does so without a fade.
  shownOnce_ = false;
  EvaluateAndTransition(true);
}

void Selectable::OnDisable() {
  pointerDown_ = pointerInside_ = hasSelection_ = false;
  state_ = SelectionState::Normal;
  // Calls the graphic directly, because DoStateTransition does nothing once the object is
  // inactive.
  if (Graphic* g = targetGraphic(); g && transition_ == Transition::ColorTint)
    g->CrossFadeColor(StateTint(SelectionState::Normal), 0, true, true);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  // Checked here rather than in OnPointerClick, so presses made from code obey it too.
  if (!isActiveAndEnabled() || !interactable()) return;
  onClick();
}

namespace {
// Searches depth first, parent before children, and skips inactive or destroyed branches whole. An
// object with the right name but no usable Selectable does not end the search; its children are
// still tried.
SceneObject* FindLiveIn(SceneObject& o, std::string_view name) {
  if (o.IsDestroyed() || !o.activeInHierarchy()) return nullptr;
  if (o.name() == name)
    if (auto* s = o.GetComponent<Selectable>(); s && s->enabled() && s->interactable()) return &o;
  for (const auto& ch : o.children())
    if (SceneObject* hit = FindLiveIn(*ch, name)) return hit;
  return nullptr;
}
}  // namespace

SceneObject* FindLiveControl(std::string_view name) {
  if (!World::HasCurrent()) return nullptr;
  World& w = World::Current();
  // The active scene comes first, so its control wins over one of the same name in the persistent
  // scene.
  for (Scene* s : {&w.activeScene(), &w.persistentScene()})
    for (const auto& root : s->roots())
      if (SceneObject* hit = FindLiveIn(*root, name)) return hit;
  return nullptr;
}

}  // namespace engine::ui
