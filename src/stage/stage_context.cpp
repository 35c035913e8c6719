/*
 * Finds the current world's context and reads its stage, null without a level.
 */
#include "src/stage/stage_context.h"

#include "engine/scene/world.h"

#include "src/stage/stage.h"

StageContext& StageContext::Of() { return engine::World::Current().Attachment<StageContext>(); }

Stage* StageContext::CurrentStage() const {
  LevelView* level = Level();
  return level ? level->CurrentStage.Get() : nullptr;
}
