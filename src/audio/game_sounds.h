#pragma once
// Every sound of the game, made by code at start-up: sword cuts, the leap, an enemy's
// warning charge and its shot, the interface click, the win jingle, the lose sting, the
// looping music bed, and the breaks, kills, coins and keys. Clips are made once per
// process (the first call takes a fraction of a second) and shared from then on.

#include <vector>

#include "engine/audio/audio_clip.h"

struct GameSounds {
  static constexpr int kSampleRate = 48000;

  std::vector<engine::AudioClipPtr> cuts;  // variations of the sword cut landing a hit
  engine::AudioClipPtr leap;
  engine::AudioClipPtr enemyWarning;       // the charge before an enemy fires
  engine::AudioClipPtr enemyShot;
  engine::AudioClipPtr click;
  engine::AudioClipPtr win;
  engine::AudioClipPtr lose;
  engine::AudioClipPtr music;              // stereo, loops seamlessly
  engine::AudioClipPtr glassBreak;
  engine::AudioClipPtr kill;
  engine::AudioClipPtr coin;
  engine::AudioClipPtr key;

  static const GameSounds& Get();
  // Every clip, for tools and checks.
  std::vector<engine::AudioClipPtr> All() const;
};

// The recipes, exposed so tests can make one clip without the whole set.
namespace game_sounds {
std::vector<float> Cut(int variation);
std::vector<float> Leap();
std::vector<float> EnemyWarning();
std::vector<float> EnemyShot();
std::vector<float> Click();
std::vector<float> Win();    // stereo
std::vector<float> Lose();   // stereo
std::vector<float> Music();  // stereo
std::vector<float> GlassBreak();
std::vector<float> Kill();
std::vector<float> Coin();
std::vector<float> Key();
// Length of one pass of the music loop, in seconds.
float MusicLoopSeconds();
}  // namespace game_sounds
