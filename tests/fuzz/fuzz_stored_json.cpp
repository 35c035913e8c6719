// The chest and skin records kept in the settings store: any text reads as the records it
// holds, and what is read is written back as text that reads the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/economy/chests_repository.h"
#include "src/skins/skin_repository.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    const Game::Chests::WoodChestsLevelsData read = Game::Chests::FromJson(text);
    const std::string again = Game::Chests::ToJson(read);
    bool damaged = false;
    if (Game::Chests::ToJson(Game::Chests::FromJson(again, &damaged)) != again || damaged)
      std::abort();
  }
  {
    const Skins::SkinsData read = Skins::FromJson(text);
    const std::string again = Skins::ToJson(read);
    bool damaged = false;
    if (Skins::ToJson(Skins::FromJson(again, &damaged)) != again || damaged) std::abort();
  }
  return 0;
}
