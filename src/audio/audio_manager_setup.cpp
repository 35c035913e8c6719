#include "src/audio/audio_manager_setup.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"

#include "src/audio/game_sounds.h"
#include "src/audio/vibration.h"

using engine::AudioSource;

AudioManager* BuildAudioManager(engine::SceneObject& root, const AudioSceneValues& values) {
  const GameSounds& sounds = GameSounds::Get();
  engine::Construction building;  // hooks run once everything below is filled in

  auto* music = engine::CreateObject("Music", &root)->AddComponent<AudioSource>();
  music->clip = sounds.music;
  music->loop = true;
  music->playOnAwake = true;
  music->SetVolume(values.MusicInLobbyVolume);
  auto* slowDown = engine::CreateObject("SlowDown", &root)->AddComponent<AudioSource>();
  auto* other = engine::CreateObject("Other", &root)->AddComponent<AudioSource>();

  auto* am = root.AddComponent<AudioManager>();
  am->playerAttackSounds = sounds.cuts;
  am->attackSoundsVolume = values.attackSoundsVolume;
  am->playerJumpSound = sounds.leap;
  am->playerJumpVolume = values.playerJumpVolume;
  am->enemyPreAttackSound = sounds.enemyWarning;
  am->enemyPreAttackVolume = values.enemyPreAttackVolume;
  am->enemyAttackSound = sounds.enemyShot;
  am->enemyAttackVolume = values.enemyAttackVolume;
  am->clickButtonSound = sounds.click;
  am->clickButtonVolume = values.clickButtonVolume;
  am->loseSound = sounds.lose;
  am->loseSoundVolume = values.loseSoundVolume;
  am->winSound = sounds.win;
  am->winSoundVolume = values.winSoundVolume;
  am->musicAudioSource = music;
  am->slowDownAudioSource = slowDown;
  am->otherAudioSource = other;
  am->MusicInLobbyVolume = values.MusicInLobbyVolume;
  am->MusicInGameVolume = values.MusicInGameVolume;
  am->SlowPitch = values.SlowPitch;
  root.AddComponent<Vibration>();
  return am;
}

void RegisterAudioTemplate() {
  engine::Templates::Register("AudioManager",
                              [](engine::SceneObject& root) { BuildAudioManager(root); });
}
