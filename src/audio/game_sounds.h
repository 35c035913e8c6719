#pragma once
// Every sound of the game, made by code: sword cuts, the leap, an enemy's warning charge
// and its shot, the interface click, the win jingle, the lose sting, the looping music
// bed, and the breaks, kills, coins and keys. The build bakes them into one file of
// samples (dr_render_sounds --bake), which start-up reads in a few milliseconds; without
// that file (or with a stale one) they are synthesised, every clip on a worker thread of
// its own. Clips are made once per process and shared from then on.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

struct GameSounds {
  static constexpr int kSampleRate = 48000;

  std::vector<engine::AudioClipPtr> cuts;  // variations of the sword cut landing a hit
  engine::AudioClipPtr leap;
  engine::AudioClipPtr enemyWarning;  // the charge before an enemy fires
  engine::AudioClipPtr enemyShot;
  engine::AudioClipPtr click;
  engine::AudioClipPtr win;
  engine::AudioClipPtr lose;
  engine::AudioClipPtr music;  // stereo, loops seamlessly
  engine::AudioClipPtr glassBreak;
  engine::AudioClipPtr kill;
  engine::AudioClipPtr coin;
  engine::AudioClipPtr key;

  // The set, loaded or made on first use (waits for Prefetch's work when that began it).
  static const GameSounds& Get();
  // Starts loading the set on a worker thread and returns at once, so that start-up can
  // draw its first frame meanwhile.
  static void Prefetch();
  // The set made by the synthesiser now (a worker thread per clip), whatever is baked.
  static GameSounds Synthesised();
  // Synthesises the set and writes it as the baked file; false when it cannot be written.
  static bool Bake(const std::filesystem::path& file);
  // Whether `file` holds exactly what the synthesiser makes now (with the reason if not).
  static bool BakedFileMatches(const std::filesystem::path& file, std::string* why = nullptr);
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
