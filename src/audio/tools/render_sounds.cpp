// Writes every sound the game synthesises to <folder>/<name>.wav, to listen to them or
// measure them (sox <file> -n stat); with --bake <file>, writes the baked sound set the
// game loads at start-up (the build does this).

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/audio/audio_clip.h"

#include "src/audio/game_sounds.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--bake") {
    if (GameSounds::Bake(argv[2])) return 0;
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder> | --bake <file>\n", argv[0]);
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  auto t0 = std::chrono::steady_clock::now();
  const GameSounds& sounds = GameSounds::Get();
  double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("synthesised in %.0f ms\n", ms);
  for (const auto& clip : sounds.All()) {
    auto file = dir / (clip->name() + ".wav");
    if (!engine::WriteWav(file, *clip)) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
    std::printf("%-14s %5.2f s  %d ch  %s\n", clip->name().c_str(), clip->length(),
                clip->channels(), file.c_str());
  }
  return 0;
}
