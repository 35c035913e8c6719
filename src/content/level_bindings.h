#pragma once
// Binds the level context's references that no component of the scene answers itself: the
// stores of the run (coins and keys, skins, chest items), analytics and the publisher's
// videos and the dialogue data. BuildLevelScene calls it before it builds anything (the
// game handler makes the player's profile as it wakes); a reference already bound (by a
// test) keeps its binding. The panels, the audio manager, the enemy registry, the camera
// and the game handler bind themselves as they wake.

#include <memory>

class ILevelServices;
class IStageDialogues;

namespace content {

void BindLevelContext();
// The dialogue data as the level flow reads it (what BindLevelContext binds).
std::unique_ptr<IStageDialogues> MakeStageDialogues();
// Analytics and the publisher's videos as the level flow reaches them.
std::unique_ptr<ILevelServices> MakeLevelServices();

}  // namespace content
