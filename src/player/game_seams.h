#pragma once
// The player's calls into subsystems that are built beside it (the pause flag, audio,
// vibration, the game handler). Each call does its work through that subsystem's own
// classes when it is part of the build, and is skipped while it is not.

#include "engine/core/math.h"

namespace seams {

// The physics world's current gravity.
engine::Vec3 Gravity();

// The game-wide pause flag (menus and reward panels open).
bool GamePaused();
// Pitch of the sound source that follows slow motion: normal, or the slow pitch.
void SetSlowMotionPitch(bool normal);

}  // namespace seams
