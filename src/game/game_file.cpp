#include "src/game/game_file.h"

#include <array>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/save_queue.h"

#include "src/game/base_level.h"

using namespace engine;

namespace {
constexpr char kMagic[4] = {'D', 'R', 'S', 'V'};

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t GetU32(std::string_view in, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}
}  // namespace

uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : bytes) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string GameFile::Serialize() const {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, kVersion);
  PutU32(out, static_cast<uint32_t>(CurrentLevel));
  PutU32(out, static_cast<uint32_t>(CurrentStage));
  PutU32(out, Crc32(out));
  return out;
}

std::optional<GameFile> GameFile::Deserialize(std::string_view bytes) {
  if (bytes.size() != kSize) return std::nullopt;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  if (GetU32(bytes, 4) != kVersion) return std::nullopt;
  if (GetU32(bytes, 16) != Crc32(bytes.substr(0, 16))) return std::nullopt;
  GameFile f;
  f.CurrentLevel = static_cast<int32_t>(GetU32(bytes, 8));
  f.CurrentStage = static_cast<int32_t>(GetU32(bytes, 12));
  // Levels count from 1 and stages from 0; anything else is not a place in the game. The
  // level is bounded so that the next level's number cannot overflow.
  if (f.CurrentLevel < 1 || f.CurrentLevel > kMaxLevel || f.CurrentStage < 0) return std::nullopt;
  // A stage past the level's end names no stage to load: the saved level starts over.
  if (f.CurrentStage >= BaseLevel::StageCountOnLevel) f.CurrentStage = 0;
  return f;
}

std::filesystem::path FileSystem::path() { return DataDir::Path(); }

std::filesystem::path FileSystem::FullPath() {
  return path() / (std::string(NameFile) + "." + TypeFile);
}

bool FileSystem::SaveFileTo(const std::filesystem::path& file, const GameFile& record) {
  return WriteFileAtomically(file, record.Serialize());
}

GameFile FileSystem::LoadFileFrom(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return GameFile::Default();
  // A record is a few bytes; anything much larger is not ours and is not read.
  std::optional<std::string> bytes = ReadWholeFile(file, 4096);
  if (!bytes) {
    Log::Warn("cannot read the save file ", file.string(), "; starting from level 1");
    return GameFile::Default();
  }
  std::optional<GameFile> record = GameFile::Deserialize(*bytes);
  if (!record) {
    Log::Warn("the save file ", file.string(), " is damaged or not ours; starting from level 1");
    return GameFile::Default();
  }
  return *record;
}

namespace {
// The last record handed to the save queue, until the disk holds it: play goes on from it
// (a read right after a save sees the save), and one the disk refused is written again at
// the next read. The save queue's worker clears it once the record is on disk.
struct Unsaved {
  std::mutex mutex;
  std::optional<std::pair<std::filesystem::path, GameFile>> record;
  uint64_t generation = 0;  // of `record`: an older write finishing does not clear a newer one
  bool writing = false;     // a write of `record` is queued or running
  // A write for this path is queued and has not started: a newer record joins it rather
  // than queueing a sync of its own, so saves made faster than the disk syncs never pile up.
  std::optional<std::filesystem::path> queued;
};
Unsaved g_unsaved;

void HandOver(const std::filesystem::path& where, const GameFile& file) {
  uint64_t generation;
  {
    std::lock_guard lock(g_unsaved.mutex);
    g_unsaved.record.emplace(where, file);
    generation = ++g_unsaved.generation;
    g_unsaved.writing = true;
    if (g_unsaved.queued == where) return;
    g_unsaved.queued = where;
  }
  SaveQueue::Current().Post([where, file, generation] {
    GameFile latest = file;
    uint64_t writes = generation;
    {
      // The newest record for this path, which later saves left for this write to carry.
      std::lock_guard lock(g_unsaved.mutex);
      if (g_unsaved.queued == where) g_unsaved.queued.reset();
      if (g_unsaved.record && g_unsaved.record->first == where) {
        latest = g_unsaved.record->second;
        writes = g_unsaved.generation;
      }
    }
    const bool ok = FileSystem::SaveFileTo(where, latest);
    std::lock_guard lock(g_unsaved.mutex);
    if (g_unsaved.generation != writes) return;
    g_unsaved.writing = false;
    if (ok) g_unsaved.record.reset();
  });
}
}  // namespace

bool FileSystem::SaveFile(const GameFile& file) {
  HandOver(FullPath(), file);
  return SaveQueue::Current().mode() == SaveQueue::Mode::Worker || !HasUnsavedRecord();
}

GameFile FileSystem::LoadFile() {
  const std::filesystem::path where = FullPath();
  std::optional<GameFile> unsaved;
  bool retry = false;
  {
    std::lock_guard lock(g_unsaved.mutex);
    if (g_unsaved.record && g_unsaved.record->first == where) {
      unsaved = g_unsaved.record->second;
      retry = !g_unsaved.writing;
    }
  }
  if (!unsaved) return LoadFileFrom(where);
  if (retry) HandOver(where, *unsaved);
  return *unsaved;
}

bool FileSystem::HasUnsavedRecord() {
  std::lock_guard lock(g_unsaved.mutex);
  return g_unsaved.record.has_value();
}

void StaticGameObserver::SaveProgress(int level, int stage) {
  FileSystem::SaveFile({.CurrentLevel = level, .CurrentStage = stage});
}

void StaticGameObserver::LoadStartProgress(int& level, int& stage) {
  GameFile f = FileSystem::LoadFile();
  level = f.CurrentLevel;
  stage = f.CurrentStage;
}
