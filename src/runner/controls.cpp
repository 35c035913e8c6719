/*
 * Turns the live interface into points that can be tapped. A lookup by name asks the UI library
 * for the control, while the listing walks the object trees of the active scene and then the
 * persistent one. Both finish in Centre, so a control whose centre lies off the screen is left out
 * either way.
 */
#include "src/runner/controls.h"

#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace Runner {
namespace {

bool Tappable(engine::SceneObject& o) {
  auto* s = o.GetComponent<engine::ui::Selectable>();
  return s && s->enabled() && s->interactable() && o.GetComponent<engine::ui::RectTransform>();
}

// An inactive object ends the walk for its whole subtree; a parent is listed before its children.
void Collect(engine::SceneObject& o, std::vector<engine::SceneObject*>& out) {
  if (!o.activeInHierarchy()) return;
  if (Tappable(o)) out.push_back(&o);
  for (const auto& ch : o.children()) Collect(*ch, out);
}

// Callers must have checked that a RectTransform exists, since it is dereferenced here unchecked.
std::optional<engine::Vec2> Centre(engine::SceneObject* o) {
  if (!o) return std::nullopt;
  const engine::Vec2 c = o->GetComponent<engine::ui::RectTransform>()->screenRect().center();
  if (c.x < 0 || c.y < 0 || c.x > engine::Screen::width() || c.y > engine::Screen::height())
    return std::nullopt;
  return c;
}

}  // namespace

std::optional<engine::Vec2> ControlCentre(std::string_view name) {
  engine::SceneObject* o = engine::ui::FindLiveControl(name);
  return o && o->GetComponent<engine::ui::RectTransform>() ? Centre(o) : std::nullopt;
}

std::vector<VisibleControl> VisibleControls() {
  std::vector<VisibleControl> out;
  if (!engine::World::HasCurrent()) return out;
  std::vector<engine::SceneObject*> found;
  engine::World& w = engine::World::Current();
  for (engine::Scene* s : {&w.activeScene(), &w.persistentScene()})
    for (const auto& root : s->roots()) Collect(*root, found);
  for (engine::SceneObject* o : found)
    if (auto c = Centre(o)) out.push_back({&o->name(), *c});
  return out;
}

}  // namespace Runner
