#pragma once
// The audio manager as the game's scenes place it: an object with the three sources as
// children, every synthesised clip, and the mix (volumes, the music levels and the
// slow-motion pitch) chosen by ear.

#include "engine/scene/scene_object.h"

#include "src/audio/audio_manager.h"
#include "src/audio/game_sounds.h"

struct AudioSceneValues {
  float attackSoundsVolume = 0.8f;
  float playerJumpVolume = 0.45f;
  float enemyPreAttackVolume = 0.55f;
  float enemyAttackVolume = 0.7f;
  float clickButtonVolume = 0.6f;
  float loseSoundVolume = 0.8f;
  float winSoundVolume = 0.75f;
  float MusicInLobbyVolume = 0.45f;
  float MusicInGameVolume = 0.25f;
  float SlowPitch = 0.65f;
};

// Fills `root` (named "AudioManager" by the caller) with the manager, its sources and a
// `Vibration` component. The music starts looping at the lobby volume. The clips are the
// whole set (GameSounds::Get()) or, while `arriving` is still making it (the page), those
// made so far: the rest are handed over as they are made, the music starting once it is
// there, and until then the game plays silence in their place.
AudioManager* BuildAudioManager(engine::SceneObject& root, const AudioSceneValues& values = {},
                                const SoundSetMaker* arriving = GameSounds::Slices());

// The template "AudioManager": the manager above, placed by scenes as "AudioManager(Clone)".
void RegisterAudioTemplate();
