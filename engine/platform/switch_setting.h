#pragma once
// On/off switches in the settings store are kept as the texts "True" and "False".
// A missing key reads as the default. So does a text that is no boolean word: a hand-edited
// or damaged value must not stop the game, and the next write replaces it with the
// canonical text. Writing saves the store at once, so a switch survives a crash.

#include <optional>
#include <string_view>

namespace engine {

// "True"/"False" in any letter case, surrounding blanks ignored; nothing else.
std::optional<bool> ParseBool(std::string_view text);

bool ReadSwitch(std::string_view key, bool defaultValue);
void WriteSwitch(std::string_view key, bool value);

}  // namespace engine
