#include "src/audio/vibration.h"

#include "engine/platform/vibration.h"

void Vibration::StartVibration() { engine::VibrationService::Vibrate(kEnemyDeadMilliseconds); }
