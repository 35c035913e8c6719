#pragma once
// The one scene component through which the game plays its sound effects and fades its
// music, with the persisted on/off switches for effects ("sounds_active") and music
// ("music_active"). Effects play on two sources: `slowDownAudioSource`, whose pitch
// follows slow motion (combat), and `otherAudioSource`, which keeps its pitch (interface,
// leap, win and lose). Reach it through `AudioManager::Instance`, which reads as null when
// there is none:
//   if (AudioManager::Instance) AudioManager::Instance->PlayWinSound();

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

class AudioManager : public engine::Component {
 public:
  static inline engine::Ref<AudioManager> Instance;
  static constexpr const char* SoundsActiveKey = "sounds_active";
  static constexpr const char* MusicActiveKey = "music_active";

  std::vector<engine::AudioClipPtr> playerAttackSounds;
  float attackSoundsVolume = 1;
  engine::AudioClipPtr playerJumpSound;
  float playerJumpVolume = 1;
  engine::AudioClipPtr enemyPreAttackSound;
  float enemyPreAttackVolume = 1;
  engine::AudioClipPtr enemyAttackSound;
  float enemyAttackVolume = 1;
  engine::AudioClipPtr clickButtonSound;
  float clickButtonVolume = 1;
  engine::AudioClipPtr loseSound;
  float loseSoundVolume = 1;
  engine::AudioClipPtr winSound;
  float winSoundVolume = 1;
  engine::Ref<engine::AudioSource> musicAudioSource;
  engine::Ref<engine::AudioSource> slowDownAudioSource;
  engine::Ref<engine::AudioSource> otherAudioSource;
  float MusicInLobbyVolume = 0.5f;
  float MusicInGameVolume = 0.3f;
  float SlowPitch = 0.7f;

  // The stored switches, read on every call (default on). Writing stores "True" or
  // "False" and saves the settings store at once.
  static bool SoundsActive();
  static void SetSoundsActive(bool active);
  static bool MusicActive();
  static void SetMusicActive(bool active);

  // Each plays its clip once at its volume, over whatever already plays on its source.
  void PlayPlayerAttackSound();    // combat source; a random one of playerAttackSounds
  void PlayPlayerJumpSound();      // other source
  void PlayEnemyPreAttackSound();  // combat source
  void PlayEnemyAttackSound();     // combat source
  void PlayClickButtonSound();     // other source
  void PlayLoseSound();            // other source
  void PlayWinSound();             // other source

  // Mutes or unmutes both effect sources, and stores the switch.
  void SetActiveSounds(bool active);
  // Mutes or unmutes the music, and stores the switch.
  void SetActiveMusic(bool active);
  void SetSlowDownAudioSourcePitch(float pitch);
  // The music's volume, at once.
  void SetMusicASVolume(float vol);
  // Stops a running music fade and starts one to `vol` over `time` seconds of scaled game
  // time, from the volume the music has now.
  void SetMusicVolumeSmooth(float vol, float time);
  engine::Routine SetMusicVolumeSmoothProcess(float vol, float time);

  void OnCreate() override;
  void Start() override;

 private:
  static void PlayOn(engine::Ref<engine::AudioSource>& source, const engine::AudioClipPtr& clip,
                     float volume);

  engine::RoutineHandle musicVolumeSequence;
};
