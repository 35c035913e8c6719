#pragma once
// The interface's language: Chinese (the game's own texts) or English. Chosen from the
// system's locale on the first start and kept in the settings store; the settings panel
// switches it, and the open scene is then built again so no screen mixes two languages.

#include <string>
#include <string_view>

namespace Game::UI {

inline constexpr const char* kLanguageKey = "language";

// The language for a locale's language code: the game's own Chinese for Chinese and for
// the neutral locale (no code), the locale's language when the game speaks it, else
// English.
std::string LanguageForLocale(std::string_view localeLanguage);

// Applies the stored language; on the first start (or when the stored one is unknown) the
// system locale's, which is then stored.
void ChooseLanguageOnStart();

// The language after the current one in the string table's order.
std::string NextLanguage();

// Applies and stores `language`, then reloads the open scene in it. False, and nothing
// changes, for a language the game does not speak.
bool SwitchLanguage(std::string_view language);

}  // namespace Game::UI
