/*
 * Empty implementations: calling these changes nothing and ignores the arguments.
 */
#include "src/player/game_seams.h"

namespace seams {

void SetSlowMotionPitch(bool) {}
void PlayPlayerJumpSound() {}
void PlayPlayerAttackSound() {}
void Vibrate(int) {}

}  // namespace seams
