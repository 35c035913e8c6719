#pragma once
// A short buzz for every enemy that dies: before its first frame it subscribes
// StartVibration to the stage context's EnemyDead notification.

#include "engine/core/signal.h"
#include "engine/scene/component.h"

class Vibration : public engine::Component {
 public:
  static constexpr int kEnemyDeadMilliseconds = 30;

  // Asks the vibration service for a short buzz (nothing while its switch is off).
  void StartVibration();

  void Start() override;
  void OnDestroy() override;
};
