#pragma once
// The player's calls into the sound and vibration service, which is built beside it. Each
// call is skipped while that service is not part of the build.

namespace seams {

// Pitch of the sound source that follows slow motion: normal, or the slow pitch.
void SetSlowMotionPitch(bool normal);
void PlayPlayerJumpSound();
void PlayPlayerAttackSound();
void Vibrate(int milliseconds);

}  // namespace seams
