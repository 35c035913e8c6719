#pragma once
// The player's place in the game (level and stage), kept in the save file "duskRover.dr"
// in the data folder. The file is a small versioned binary record with a checksum,
// replaced atomically, so a crash leaves the old or the new record. A missing, truncated,
// damaged or foreign file reads as the default record.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct GameFile {
  int32_t CurrentLevel = 1;  // levels count from 1
  int32_t CurrentStage = 0;  // 0-based

  static GameFile Default() { return {}; }
  friend bool operator==(const GameFile&, const GameFile&) = default;

  // The bytes of the file: magic "DRSV", version, level, stage, CRC-32 of what precedes,
  // all little-endian.
  static constexpr uint32_t kVersion = 1;
  static constexpr size_t kSize = 20;
  static constexpr int32_t kMaxLevel = 1000000;
  std::string Serialize() const;
  // Nothing unless `bytes` is exactly a record this game writes.
  static std::optional<GameFile> Deserialize(std::string_view bytes);
};

class FileSystem {
 public:
  static constexpr const char* NameFile = "duskRover";
  static constexpr const char* TypeFile = "dr";

  // The persistent data folder.
  static std::filesystem::path path();
  static std::filesystem::path FullPath();

  // The record goes to the save queue (engine/platform/save_queue.h) and is kept in memory
  // until it is on disk: LoadFile returns it, and tries again to write one the disk
  // refused. False when the disk refused it, which is known at once only where saves are
  // written in place.
  static bool SaveFile(const GameFile& file);
  static GameFile LoadFile();
  // A record saved and not yet on disk (on its way, or refused).
  static bool HasUnsavedRecord();
  static bool SaveFileTo(const std::filesystem::path& file, const GameFile& record);
  static GameFile LoadFileFrom(const std::filesystem::path& file);
};

class StaticGameObserver {
 public:
  static void SaveProgress(int level, int stage);
  static void LoadStartProgress(int& level, int& stage);
};

uint32_t Crc32(std::string_view bytes);
