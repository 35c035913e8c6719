/*
 * Turns the primary pointer's input into widget events, one pass per frame. Process hit-tests the
 * active canvases, then finds the receiving object with GetEventHandler and calls its components
 * with Execute. The press, the hover chain and the selection live in one static state that the
 * EventSystem methods share. UiModule drives it: BeginFrame applies the layout first, so hits are
 * tested against current positions, and AfterLateUpdate advances fades and animators before it
 * applies the layout again and queues the camera canvases.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_internal.h"

namespace engine::ui {

namespace {

struct State {
  PointerEventData pointer;
  Ref<SceneObject> selected;
  std::vector<Ref<SceneObject>> hovered;  // the enter chain, hit object first
};

State& S() {
  static State s;
  return s;
}

constexpr double kDoubleClickSeconds = 0.3;

// Counts every visited graphic, hit or not. RaycastAll carries the same counter through all
// canvases in draw order, so a graphic on a later canvas outranks each one on an earlier canvas.
void HitCanvas(Canvas* c, Vec2 p, int& depth, std::vector<RaycastResult>& out) {
  c->VisitGraphics([&](Graphic& g, const WidgetFrame& f) {
    ++depth;
    if (!g.raycastTarget() || !g.isActiveAndEnabled() || !g.HitTest(p, f)) return;
    out.push_back({&g.gameObject(), &g, c, p, depth});
  });
}

void SortTopmostFirst(std::vector<RaycastResult>& hits) {
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
    return a.depth > b.depth;
  });
}

// Moves the enter chain to `over` and its parents, sending exits and enters.
void UpdateHover(PointerEventData& e, SceneObject* over) {
  auto& old = S().hovered;
  std::vector<Ref<SceneObject>> now;
  for (SceneObject* o = over; o; o = o->parent()) now.emplace_back(o);
  auto contains = [](const std::vector<Ref<SceneObject>>& v, const Ref<SceneObject>& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
  };
  // The chain is copied and the shared state replaced before any handler runs, so handlers see the
  // new hover, and the loops below stay valid if a handler changes that state.
  std::vector<Ref<SceneObject>> before = old;
  old = now;
  e.pointerEnter = over;
  // Only the difference between the chains gets events: when the pointer moves from a button's
  // label to its icon, the label exits and the icon enters, while the button and its parents hear
  // nothing.
  for (auto& o : before)
    if (o && !contains(now, o))
      EventSystem::Execute<IPointerExitHandler>(
          o.Get(), [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
  for (auto& o : now)
    if (o && !contains(before, o))
      EventSystem::Execute<IPointerEnterHandler>(
          o.Get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

}  // namespace

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screenPoint) {
  std::vector<RaycastResult> hits;
  int depth = 0;
  for (Canvas* c : Canvas::ActiveCanvases()) HitCanvas(c, screenPoint, depth, hits);
  SortTopmostFirst(hits);
  return hits;
}

bool EventSystem::IsPointerOverGameObject(Vec2 screenPoint) {
  return !RaycastAll(screenPoint).empty();
}
bool EventSystem::IsPointerOverGameObject() {
  return IsPointerOverGameObject(Input::mousePosition());
}

void GraphicRaycaster::Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) const {
  Canvas* canvas = GetComponentInParent<Canvas>();
  if (!canvas || !canvas->isActiveAndEnabled() || !isActiveAndEnabled()) return;
  std::vector<RaycastResult> hits;
  // Depth restarts for each call, so these values compare only within this canvas; the hits are
  // appended to `out` without sorting them against what it already holds.
  int depth = 0;
  HitCanvas(canvas, e.position, depth, hits);
  SortTopmostFirst(hits);
  out.insert(out.end(), hits.begin(), hits.end());
}

SceneObject* EventSystem::currentSelectedGameObject() { return S().selected.Get(); }

void EventSystem::SetSelectedGameObject(SceneObject* obj) {
  SceneObject* old = S().selected.Get();
  if (old == obj) return;
  // Stored before the handlers run, so both already see the new selection, and a handler that
  // selects the same object again returns at the check above. Either object may be null; Execute
  // then does nothing.
  S().selected = obj;
  Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
  Execute<ISelectHandler>(obj, [](ISelectHandler& h) { h.OnSelect(); });
}

const PointerEventData& EventSystem::pointer() { return S().pointer; }

void EventSystem::Reset() { S() = State{}; }

void EventSystem::Process() {
  PointerEventData& e = S().pointer;
  Vec2 p = Input::mousePosition();
  e.delta = p - e.position;
  e.position = p;
  bool down = Input::GetMouseButtonDown(0);
  bool up = Input::GetMouseButtonUp(0);
  bool held = Input::GetMouseButton(0);
  // An idle pointer with nothing hovered costs no hit test. It also means that a pointer moving
  // with no button held starts no hover.
  if (!down && !up && !held && S().hovered.empty()) return;

  std::vector<RaycastResult> hits = RaycastAll(p);
  e.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  SceneObject* over = hits.empty() ? nullptr : hits.front().gameObject.Get();

  if (down) {
    // Set on every press, so one that lands on no widget also withdraws an earlier claim.
    Input::SetPointerClaimedByUI(over != nullptr);
    e.used = false;
    e.eligibleForClick = true;
    // A touch can land far from the last position; that jump is not a movement.
    e.delta = Vec2(0);
    e.pressPosition = p;
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    // Enter goes out before down, so a down handler already knows the pointer is inside.
    UpdateHover(e, over);

    // A press elsewhere ends the current selection.
    if (GetEventHandler<ISelectHandler>(over) != currentSelectedGameObject())
      SetSelectedGameObject(nullptr);

    SceneObject* pressed = GetEventHandler<IPointerDownHandler>(over);
    if (pressed) {
      Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    } else {
      // A click handler without a down handler is still remembered as pressed, so that the release
      // can match it, though it receives no down event.
      pressed = GetEventHandler<IPointerClickHandler>(over);
    }
    double now = Time::realtimeSinceStartup();
    if (pressed && pressed == e.pointerPress.Get() && now - e.clickTime < kDoubleClickSeconds)
      ++e.clickCount;
    else
      e.clickCount = 1;
    e.clickTime = now;
    // Assigned after the down handler has run; during OnPointerDown both fields still hold their
    // values from before this press.
    e.pointerPress = pressed;
    e.rawPointerPress = over;
  } else if (held) {
    UpdateHover(e, over);
  }

  // Not an else branch: a quick tap can go down and up within one frame and must get both halves.
  if (up) {
    SceneObject* pressed = e.pointerPress.Get();
    Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // The click needs the same object at both ends. If a child with only a down handler took the
    // press, the click handler on its parent is not called. A handler can also cancel the click by
    // clearing eligibleForClick.
    SceneObject* clickTarget = GetEventHandler<IPointerClickHandler>(over);
    if (pressed && pressed == clickTarget && e.eligibleForClick)
      Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    e.eligibleForClick = false;
    e.pointerPress = nullptr;
    e.rawPointerPress = nullptr;
    // Touch has no hover: leaving the screen exits everything.
    UpdateHover(e, nullptr);
  }
}

UiModule::UiModule() {
  // The state is static and outlives the module, so it is reset here and again in the destructor.
  EventSystem::Reset();
  overlay_ = InstallCanvasOverlay();
}

UiModule::~UiModule() {
  Overlays::Remove(overlay_);
  EventSystem::Reset();
}

void UiModule::BeginFrame() {
  ApplyLayout();
  EventSystem::Process();
}

void UiModule::AfterLateUpdate() {
  TickGraphicFades(Time::deltaTime(), Time::unscaledDeltaTime());
  TickAnimators(Time::deltaTime(), Time::unscaledDeltaTime());
  ApplyLayout();
  QueueCameraCanvases();
}

}  // namespace engine::ui
