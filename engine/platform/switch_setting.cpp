/*
 * Maps a switch to and from its stored text through Prefs, so the game's store must be open before
 * a switch is read or written. Reading goes through ParseBool, which accepts " TRUE " but not "1"
 * or "yes".
 */
#include "engine/platform/switch_setting.h"

#include <cctype>
#include <string>

#include "engine/platform/settings_store.h"

namespace engine {
namespace {
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: std::tolower is undefined for a negative char other than EOF.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

std::optional<bool> ParseBool(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  if (EqualsNoCase(text, "true")) return true;
  if (EqualsNoCase(text, "false")) return false;
  return std::nullopt;
}

bool ReadSwitch(std::string_view key, bool defaultValue) {
  std::string fallback = defaultValue ? "True" : "False";
  // A missing key yields the fallback text, which parses; value_or covers a stored text that does
  // not.
  return ParseBool(Prefs::GetString(key, fallback)).value_or(defaultValue);
}

void WriteSwitch(std::string_view key, bool value) {
  Prefs::SetString(key, value ? "True" : "False");
  Prefs::Save();
}

}  // namespace engine
