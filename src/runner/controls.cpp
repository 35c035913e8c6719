#include "src/runner/controls.h"

#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace Runner {
namespace {

engine::SceneObject* FindActive(engine::SceneObject& o, std::string_view name, bool needControl, bool prefix) {
  if (!o.activeInHierarchy()) return nullptr;
  if (prefix ? o.name().starts_with(name) : o.name() == name) {
    if (!needControl) return &o;
    auto* s = o.GetComponent<engine::ui::Selectable>();
    if (s && s->enabled() && s->interactable() && o.GetComponent<engine::ui::RectTransform>())
      return &o;
  }
  for (const auto& ch : o.children())
    if (auto* hit = FindActive(*ch, name, needControl, prefix)) return hit;
  return nullptr;
}

engine::SceneObject* Find(std::string_view name, bool needControl, bool prefix = false) {
  if (!engine::World::HasCurrent()) return nullptr;
  engine::World& w = engine::World::Current();
  for (engine::Scene* s : {&w.activeScene(), &w.persistentScene()})
    for (const auto& root : s->roots())
      if (auto* hit = FindActive(*root, name, needControl, prefix)) return hit;
  return nullptr;
}

std::optional<engine::Vec2> Centre(engine::SceneObject* o) {
  if (!o) return std::nullopt;
  const engine::Vec2 c = o->GetComponent<engine::ui::RectTransform>()->screenRect().center();
  if (c.x < 0 || c.y < 0 || c.x > engine::Screen::width() || c.y > engine::Screen::height()) return std::nullopt;
  return c;
}

}  // namespace

std::optional<engine::Vec2> ControlCentre(std::string_view name) { return Centre(Find(name, true)); }

std::optional<engine::Vec2> ControlCentreWithPrefix(std::string_view prefix) { return Centre(Find(prefix, true, true)); }

bool IsShown(std::string_view name) { return Find(name, false) != nullptr; }

}  // namespace Runner
