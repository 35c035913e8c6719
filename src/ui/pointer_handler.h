#pragma once
// Turns pointer gestures on a shop page into page swipes and button presses. The handler
// sits on a transparent box over the page that takes every press; it hit-tests what lies
// beneath itself and passes presses and clicks on to the buttons there. A drag longer than
// 4 % of the screen width is a swipe: Right when the pointer moved left (or straight up or
// down), Left when it moved right.

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/platform/input.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"

namespace Skins {

enum class Dir : int { Left = 0, Right = 1 };

// The button that tints several graphics, for the hit objects that lie inside one. Left
// empty, such buttons are not looked for; the interface fills it in when it has them.
inline std::function<engine::ui::Button*(engine::SceneObject&)>& MultiGraphicButtonOf() {
  static std::function<engine::ui::Button*(engine::SceneObject&)> find;
  return find;
}

template <class T>
class PointerHandler : public engine::Component,
                       public engine::ui::IPointerDownHandler,
                       public engine::ui::IPointerUpHandler {
 public:
  engine::Signal<Dir> OnSwipe;
  engine::Signal<T*> OnTap;
  engine::Ref<engine::ui::GraphicRaycaster> graphicRaycaster;
  engine::Vec2 pointerStartPos{0};
  engine::Ref<engine::ui::Button> currButton;

  void OnPointerDown(engine::ui::PointerEventData& e) override {
    pointerStartPos = e.position;
    std::vector<engine::ui::RaycastResult> hits = Hits(e);
    for (const auto& hit : hits)
      if (engine::SceneObject* o = hit.gameObject.Get())
        if (auto* button = o->GetComponent<engine::ui::Button>()) {
          currButton = button;
          break;
        }
    for (const auto& hit : hits)
      if (engine::ui::Button* multi = MultiGraphicOf(hit)) multi->OnPointerDown(e);
    if (engine::ui::Button* button = currButton.Get()) button->OnPointerDown(e);
  }

  void OnPointerUp(engine::ui::PointerEventData& e) override {
    engine::Vec2 drag = pointerStartPos - e.position;
    double length = std::sqrt(static_cast<double>(drag.x) * drag.x + static_cast<double>(drag.y) * drag.y);
    if (length > 0.04 * static_cast<double>(engine::Screen::width())) {
      if (!OnSwipe.Empty()) OnSwipe(pointerStartPos.x >= e.position.x ? Dir::Right : Dir::Left);
      if (engine::ui::Button* button = currButton.Get()) button->OnPointerUp(e);
    } else {
      std::vector<engine::ui::RaycastResult> hits = Hits(e);
      for (const auto& hit : hits) {
        engine::SceneObject* o = hit.gameObject.Get();
        T* cell = o ? o->GetComponent<T>() : nullptr;
        if (!cell) continue;
        if (!OnTap.Empty()) OnTap(cell);
        break;
      }
      for (const auto& hit : hits) {
        engine::SceneObject* o = hit.gameObject.Get();
        if (!o || o->name() != "[Image] RaycastBox") continue;
        if (engine::ui::Button* multi = MultiGraphicOf(hit)) {
          multi->OnPointerUp(e);
          multi->Press();
        }
        break;
      }
      if (engine::ui::Button* button = currButton.Get()) {
        button->Press();
        button->OnPointerUp(e);
      }
    }
    currButton = nullptr;
    pointerStartPos = engine::Vec2(0);
  }

 private:
  std::vector<engine::ui::RaycastResult> Hits(const engine::ui::PointerEventData& e) const {
    std::vector<engine::ui::RaycastResult> hits;
    if (graphicRaycaster) graphicRaycaster->Raycast(e, hits);
    return hits;
  }
  static engine::ui::Button* MultiGraphicOf(const engine::ui::RaycastResult& hit) {
    engine::SceneObject* o = hit.gameObject.Get();
    return o && MultiGraphicButtonOf() ? MultiGraphicButtonOf()(*o) : nullptr;
  }
};

class HeroSkinUI;
class WeaponSkinUI;
using HeroPointerHandler = PointerHandler<HeroSkinUI>;
using WeaponPointerHandler = PointerHandler<WeaponSkinUI>;

}  // namespace Skins
