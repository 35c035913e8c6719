#pragma once
// Pointer events for the interface. Each frame, after input and before gameplay runs,
// the interface module hit-tests the pointer against every canvas, topmost first, and
// delivers pointer-down, pointer-up and click to the topmost widget that handles them
// (the hit object or the nearest parent with a handler). A press that begins over a
// raycast-target widget is claimed (Input::pointerClaimedByUI), so gameplay ignores it.
//
// Delivery rules:
// - down goes to the first object, from the topmost hit up its parents, with a
//   pointer-down handler; that object (or, failing one, the nearest click handler) is
//   the pressed object;
// - up goes to the pressed object wherever the pointer is released;
// - click goes to the pressed object only when the release hits it (or a child) again.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/platform/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

struct RaycastResult {
  Ref<SceneObject> gameObject;
  Ref<Graphic> graphic;
  Ref<Canvas> canvas;
  Vec2 screenPosition{0};
  int depth = 0;  // draw position; higher is on top
};

struct PointerEventData {
  Vec2 position{0};       // current screen position
  Vec2 pressPosition{0};  // where the press began
  Vec2 delta{0};
  Ref<SceneObject> pointerPress;     // object that took the press (down or click handler)
  Ref<SceneObject> rawPointerPress;  // topmost object hit at the press
  Ref<SceneObject> pointerEnter;     // topmost object currently under the pointer
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  bool eligibleForClick = false;
  bool used = false;
  int clickCount = 0;
  double clickTime = 0;
  void Use() { used = true; }
};

// Handler interfaces; a component implements the ones it wants.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
// Notified when the selection moves away from the object.
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};

class EventSystem {
 public:
  // Every raycast-target graphic under `screenPoint`, over all canvases, topmost first.
  static std::vector<RaycastResult> RaycastAll(Vec2 screenPoint);
  // Whether the pointer is over a raycast-target widget right now.
  static bool IsPointerOverGameObject();
  static bool IsPointerOverGameObject(Vec2 screenPoint);

  // The object a handler of type H on `obj` or its parents would take an event for.
  template <class H>
  static SceneObject* GetEventHandler(SceneObject* obj);
  // Calls `fn` on every enabled component of `obj` implementing H; false if none.
  template <class H, class F>
  static bool Execute(SceneObject* obj, F&& fn);

  // Current selection (a button after it was pressed, an input field being edited).
  static SceneObject* currentSelectedGameObject();
  static void SetSelectedGameObject(SceneObject* obj);

  // The state of the primary pointer as the interface sees it.
  static const PointerEventData& pointer();

  // Runs one frame of pointer processing from the Input state; the module calls it.
  static void Process();
  // Forgets all pointer and selection state (a new runtime).
  static void Reset();
};

// The hit-tester of one canvas (put it on the canvas's object), for code that wants the
// hits under a pointer event itself. Every canvas takes pointer events with or without one.
class GraphicRaycaster : public Component {
 public:
  // Appends the hits of this canvas under e.position, topmost first.
  void Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) const;
};

// The interface as a runtime module: pointer events after input, fades and animators,
// then layout sync after LateUpdate. Installed by the game and by TestWorld.
class UiModule : public Module {
 public:
  UiModule();
  ~UiModule() override;
  void BeginFrame() override;
  void AfterLateUpdate() override;

 private:
  uint64_t overlay_ = 0;
};

}  // namespace engine::ui

#include "engine/ui/event_system_impl.h"
