/*
 * Finds and calls the components that implement a handler interface, recognised by dynamic_cast.
 */
#pragma once
// Template bodies of event_system.h.

#include "engine/scene/scene_object.h"

namespace engine::ui {

template <class H>
SceneObject* EventSystem::GetEventHandler(SceneObject* obj) {
  // An object whose handlers are all disabled is passed over, and its parent gets the chance.
  for (SceneObject* o = obj; o; o = o->parent()) {
    if (o->IsDestroyed()) continue;
    for (const auto& c : o->components())
      if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return o;
  }
  return nullptr;
}

template <class H, class F>
bool EventSystem::Execute(SceneObject* obj, F&& fn) {
  if (!obj || obj->IsDestroyed()) return false;
  // Collected first because a handler may add or destroy components; each target is checked again
  // just before its call.
  std::vector<Ref<Component>> targets;
  for (const auto& c : obj->components())
    if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get()))
      targets.emplace_back(c.get());
  for (auto& t : targets)
    if (t && t->isActiveAndEnabled()) fn(*dynamic_cast<H*>(t.Get()));
  return !targets.empty();
}

}  // namespace engine::ui
