/*
 * Passes a component's requests on to its scene object or the current World, and since owner_ is
 * null until SceneObject attaches the component, a constructor must not use the calls that read
 * it.
 */
#include "engine/scene/component.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }

const std::string& Component::name() const { return owner_->name(); }

void Component::SetEnabled(bool enabled) { World::Current().SetEnabled(this, enabled); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_->activeInHierarchy() && !IsDestroyed();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // Refusal yields an empty handle. The enabled flag isn't consulted, so a disabled component can
  // still start routines.
  if (!owner_->activeInHierarchy() || IsDestroyed()) {
    Log::Warn("routine not started: '", owner_->name(), "' is inactive");
    return {};
  }
  return World::Current().routines().Start(handle(), std::move(routine));
}

void Component::StopRoutine(RoutineHandle h) { World::Current().routines().Stop(h); }

void Component::StopAllRoutines() { World::Current().routines().StopAll(handle()); }

bool Component::IsRoutineRunning(RoutineHandle h) const {
  return World::Current().routines().IsRunning(h);
}

}  // namespace engine
