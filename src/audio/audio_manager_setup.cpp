/*
 * Builds the audio object: three child sources, then the manager with its volumes and clips. If
 * the clip set is still being made, a helper component on the same object compares the maker's
 * count each frame, passes on what is new and disables itself once the set is complete.
 */
#include "src/audio/audio_manager_setup.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"

#include "src/audio/game_sounds.h"
#include "src/audio/vibration.h"

using engine::AudioSource;

namespace {

// Runs again at each handover and reassigns every clip, so a clip set by hand on the manager would
// be overwritten; volumes are left alone.
void GiveClips(AudioManager& am, const GameSounds& sounds) {
  if (AudioSource* music = am.musicAudioSource.Get()) music->clip = sounds.music;
  am.playerAttackSounds = sounds.cuts;
  am.playerJumpSound = sounds.leap;
  am.enemyPreAttackSound = sounds.enemyWarning;
  am.enemyAttackSound = sounds.enemyShot;
  am.clickButtonSound = sounds.click;
  am.loseSound = sounds.lose;
  am.winSound = sounds.win;
}

// Hands the manager the clips made since the scene was built, each frame until the set is
// complete, and starts the music that could not start on awake without its clip.
class ArrivingSounds : public engine::Component {
 public:
  const SoundSetMaker* maker = nullptr;
  // The maker's count at the last handover; while it is unchanged, Update returns early.
  int given = 0;

  void Update() override {
    if (!maker || maker->made() == given) return;
    given = maker->made();
    AudioManager* am = GetComponent<AudioManager>();
    if (!am) return;
    AudioSource* music = am->musicAudioSource.Get();
    // Must be read before GiveClips fills the clip; otherwise music already started would get
    // Play() again at every later handover.
    const bool musicWaited = music && !music->clip;
    GiveClips(*am, maker->Ready());
    if (musicWaited && music->clip && music->playOnAwake) music->Play();
    if (maker->complete()) SetEnabled(false);
  }
};

}  // namespace

AudioManager* BuildAudioManager(engine::SceneObject& root, const AudioSceneValues& values,
                                const SoundSetMaker* arriving) {
  const GameSounds sounds = arriving ? arriving->Ready() : GameSounds::Get();
  engine::Construction building;  // hooks run once everything below is filled in

  auto* music = engine::CreateObject("Music", &root)->AddComponent<AudioSource>();
  music->loop = true;
  music->playOnAwake = true;
  music->SetVolume(values.MusicInLobbyVolume);
  auto* slowDown = engine::CreateObject("SlowDown", &root)->AddComponent<AudioSource>();
  auto* other = engine::CreateObject("Other", &root)->AddComponent<AudioSource>();

  auto* am = root.AddComponent<AudioManager>();
  am->attackSoundsVolume = values.attackSoundsVolume;
  am->playerJumpVolume = values.playerJumpVolume;
  am->enemyPreAttackVolume = values.enemyPreAttackVolume;
  am->enemyAttackVolume = values.enemyAttackVolume;
  am->clickButtonVolume = values.clickButtonVolume;
  am->loseSoundVolume = values.loseSoundVolume;
  am->winSoundVolume = values.winSoundVolume;
  am->musicAudioSource = music;
  am->slowDownAudioSource = slowDown;
  am->otherAudioSource = other;
  GiveClips(*am, sounds);
  if (arriving && !arriving->complete()) {
    auto* later = root.AddComponent<ArrivingSounds>();
    later->maker = arriving;
    // Counts the clips already made, so the first handover waits for another one.
    later->given = arriving->made();
  }
  am->MusicInLobbyVolume = values.MusicInLobbyVolume;
  am->MusicInGameVolume = values.MusicInGameVolume;
  am->SlowPitch = values.SlowPitch;
  root.AddComponent<Vibration>();
  return am;
}

// Objects made from the template take both defaults of BuildAudioManager: the AudioSceneValues mix
// and the maker from GameSounds::Slices().
void RegisterAudioTemplate() {
  engine::Templates::Register("AudioManager",
                              [](engine::SceneObject& root) { BuildAudioManager(root); });
}
