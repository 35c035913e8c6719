#pragma once
// Pressable widgets. `Selectable` keeps the visual state (normal, highlighted, pressed,
// selected, disabled) from the pointer and the interactable switch and tints its target
// graphic; `Button` adds the click signal.

#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "engine/scene/component.h"
#include "engine/ui/event_system.h"

namespace engine::ui {

class Graphic;

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class Transition { None, ColorTint, SpriteSwap, Animation };

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor = Color::FromHex(0xF5F5F5);
  Color pressedColor = Color::FromHex(0xC8C8C8);
  Color selectedColor = Color::FromHex(0xF5F5F5);
  Color disabledColor = Color::FromHex(0xC8C8C8, 0.5f);
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;

  const Color& ForState(SelectionState s) const;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  bool IsInteractable() const { return interactable_; }

  Transition transition() const { return transition_; }
  void SetTransition(Transition t) { transition_ = t; }
  const ColorBlock& colors() const { return colors_; }
  void SetColors(const ColorBlock& c);

  // The graphic the tint goes to; the first graphic on the object when not set.
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g) { targetGraphic_ = g; }

  SelectionState currentSelectionState() const { return state_; }
  bool isPointerDown() const { return pointerDown_; }
  bool isPointerInside() const { return pointerInside_; }

  // Pointer handlers; code that routes presses itself may call them directly.
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Shows `state`; derived kinds override to tint more graphics. The tint of the state
  // is colors().ForState(state) x colorMultiplier; `instant` means no fade.
  virtual void DoStateTransition(SelectionState state, bool instant);
  // Works out the state from the flags and shows it when it changed.
  void EvaluateAndTransition(bool instant = false);
  Color StateTint(SelectionState state) const;

 private:
  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  ColorBlock colors_;
  Ref<Graphic> targetGraphic_;
  SelectionState state_ = SelectionState::Normal;
  bool shownOnce_ = false;
  bool pointerDown_ = false;
  bool pointerInside_ = false;
  bool hasSelection_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  // Raised on a click of an active, interactable button. Add, remove one handler
  // (Remove), remove all (Clear).
  Signal<> onClick;

  void OnPointerClick(PointerEventData& e) override;
  // Clicks the button from code, with the same checks as a pointer click.
  void Press();
};

// The live control whose object is named `name`, in the loaded scene or among the kept
// objects, depth first: an object that is not destroyed, active in the hierarchy and
// carries an enabled, interactable Selectable. Panels share control names (two panels have
// a close control), so only the one that is showing is found. Null when there is none.
SceneObject* FindLiveControl(std::string_view name);

}  // namespace engine::ui
