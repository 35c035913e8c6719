// The progress record: any bytes read as a place in the game or as nothing, and a place read
// is one the game can write back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/game/base_level.h"
#include "src/game/game_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto record = GameFile::Deserialize(bytes)) {
    if (record->CurrentLevel < 1 || record->CurrentLevel > GameFile::kMaxLevel ||
        record->CurrentStage < 0 || record->CurrentStage >= BaseLevel::StageCountOnLevel)
      std::abort();
    if (GameFile::Deserialize(record->Serialize()) != record) std::abort();
  }
  return 0;
}
