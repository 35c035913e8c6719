/*
 * Finds the current world's player context and crosses by dynamic_cast between an enemy's
 * component and its IEnemyTarget side, giving null when there is none.
 */
#include "src/player/player_context.h"

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

PlayerContext& PlayerContext::Of() { return engine::World::Current().Attachment<PlayerContext>(); }

engine::Component* EnemyOf(engine::SceneObject& object) {
  return dynamic_cast<engine::Component*>(object.GetComponentInParent<IEnemyTarget>());
}

IEnemyTarget* AsEnemyTarget(engine::Component* enemy) { return dynamic_cast<IEnemyTarget*>(enemy); }
