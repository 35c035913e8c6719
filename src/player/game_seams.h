#pragma once
// The player's calls into subsystems that are built beside it (the pause flag, audio,
// vibration, the game handler). Each call does its work through that subsystem's own
// classes when it is part of the build, and is skipped while it is not.

namespace seams {

// The game-wide pause flag (menus and reward panels open).
bool GamePaused();
// Pitch of the sound source that follows slow motion: normal, or the slow pitch.
void SetSlowMotionPitch(bool normal);

}  // namespace seams
