#pragma once
// Every sound of the game, made by code: sword cuts, the leap, an enemy's warning charge
// and its shot, the interface click, the win jingle, the lose sting, the looping music
// bed, and the breaks, kills, coins and keys. The build bakes them into one file of
// samples (dr_render_sounds --bake), which start-up reads in a few milliseconds; without
// that file (or with a stale one) they are synthesised, every clip on a worker thread of
// its own. Where the game has no threads (the web page, which ships no baked file either),
// the set is made a slice at a time between frames instead (SoundSetMaker), and scenes take
// its clips as they come. Clips are made once per process and shared from then on.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

class SoundSetMaker;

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
  // Where the game has no threads: the one maker of the set, which the page steps between
  // frames (Get() finishes it at once). Null where the set comes whole from Get().
  static SoundSetMaker* Slices();
  // The set made by the synthesiser now (a worker thread per clip), whatever is baked.
  static GameSounds Synthesised();
  // Synthesises the set and writes it as the baked file; false when it cannot be written.
  static bool Bake(const std::filesystem::path& file);
  // Whether `file` holds exactly what the synthesiser makes now (with the reason if not).
  static bool BakedFileMatches(const std::filesystem::path& file, std::string* why = nullptr);
  // Every clip, for tools and checks.
  std::vector<engine::AudioClipPtr> All() const;
};

// The set made a slice at a time on the calling thread, for a thread that must keep drawing
// frames: the interface click first (the start screen plays it), then what a stage plays
// from its first touch, the win and lose stings, and the music, the longest, last and in
// many slices. Every clip is what the whole set holds, sample for sample.
class SoundSetMaker {
 public:
  SoundSetMaker();
  ~SoundSetMaker();
  SoundSetMaker(const SoundSetMaker&) = delete;
  SoundSetMaker& operator=(const SoundSetMaker&) = delete;

  // Makes the next slice (a few milliseconds of work); false once the set is complete.
  bool Step();
  // Makes slices for about `budget` (at least one); false once the set is complete.
  bool StepFor(std::chrono::duration<double> budget);
  bool complete() const;
  // How many clips are made; it only grows.
  int made() const;
  // The clips made so far; the others are null.
  GameSounds Ready() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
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

// Music() a slice at a time: each Step a few milliseconds of work (a pad note, a bar's drums,
// a few notes of the lead, a stretch of the reverb or of the master).
class MusicMaker {
 public:
  MusicMaker();
  ~MusicMaker();
  MusicMaker(MusicMaker&&) noexcept;
  MusicMaker& operator=(MusicMaker&&) noexcept;

  // Makes the next slice; false once the music is made.
  bool Step();
  // The music, made to the end first if it is not yet.
  std::vector<float> Take();

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};
}  // namespace game_sounds
