#pragma once
// A short buzz for every enemy that dies: StartVibration is the handler for the enemy
// registry's EnemyDead notification.

#include "engine/scene/component.h"

class Vibration : public engine::Component {
 public:
  static constexpr int kEnemyDeadMilliseconds = 30;

  // Asks the vibration service for a short buzz (nothing while its switch is off).
  void StartVibration();
};
