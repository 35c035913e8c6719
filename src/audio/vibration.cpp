#include "src/audio/vibration.h"

#include "engine/platform/vibration.h"
#include "engine/scene/world.h"

#include "src/stage/stage_context.h"

void Vibration::StartVibration() { engine::VibrationService::Vibrate(kEnemyDeadMilliseconds); }

void Vibration::Start() {
  // Bound to this component's life, so a death after it is gone never calls into it.
  StageContext::Of().EnemyDead.Add(this, &Vibration::StartVibration);
}

void Vibration::OnDestroy() {
  StageContext::Of().EnemyDead.Remove(this, &Vibration::StartVibration);
}
