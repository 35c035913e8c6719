#include "src/player/game_seams.h"

namespace seams {

engine::Vec3 Gravity() { return {0, -9.81f, 0}; }

bool GamePaused() { return false; }

void SetSlowMotionPitch(bool) {}

}  // namespace seams
