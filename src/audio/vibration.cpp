#include "src/audio/vibration.h"

#include "engine/platform/vibration.h"
#include "engine/scene/world.h"

#include "src/game/flow_hooks.h"

void Vibration::StartVibration() { engine::VibrationService::Vibrate(kEnemyDeadMilliseconds); }

void Vibration::Start() {
  // The handler is bound to this component's life, so a registry that outlives it never
  // calls into a destroyed one.
  engine::Ref<Vibration> self = this;
  enemyDead_ = FlowHooks().enemies.AddEnemyDead([self] {
    if (Vibration* v = self.Get()) v->StartVibration();
  });
}

void Vibration::OnDestroy() {
  if (enemyDead_) FlowHooks().enemies.RemoveEnemyDead(enemyDead_);
}
