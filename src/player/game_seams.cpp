#include "src/player/game_seams.h"

namespace seams {

bool GamePaused() { return false; }

void SetSlowMotionPitch(bool) {}

}  // namespace seams
