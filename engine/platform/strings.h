#pragma once
// The interface's texts in every language the game speaks, from one table in the content
// folder: {"languages": ["zh", "en"], "texts": {"key": {"zh": "...", "en": "..."}}}. Every
// key carries every language, so a screen never falls back to another language's text.
// The table is read on first use; the language is the game's to choose (see
// SystemLanguage for the desktop's locale).

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"

namespace engine {

class ContentNode;

class Strings {
 public:
  // Replaces the table; a key missing a language, or an unknown language, fails naming the
  // file and the field.
  static void Load(const ContentNode& root);
  // The shipped table, "strings.json" in the content folder.
  static void LoadShipped();

  static const std::vector<std::string>& Languages();
  static bool Speaks(std::string_view language);
  // The first language of the table until one is set; an unknown language is refused.
  static const std::string& Language();
  static bool SetLanguage(std::string_view language);

  // The text of `key` in the current language. An unknown key reads as the key itself, so
  // a slip shows on screen instead of an empty label (and is logged once).
  static std::string Get(std::string_view key);
  // Get with each "{}" replaced by the next argument.
  static std::string Format(std::string_view key, const std::vector<std::string>& args);

  // Raised after the language changes.
  static Signal<>& Changed();
};

// The language the system's locale asks for, as a two-letter code ("zh", "en", "de"): on
// the desktop from LC_ALL, LC_MESSAGES and LANG in that order (the first one set wins),
// where none is set (a phone) the system's first preferred language. Empty for the neutral
// locales "C" and "POSIX" and when nothing says.
std::string SystemLanguage();
// The same rule over given values, for tests.
std::string LanguageFromLocale(std::string_view lcAll, std::string_view lcMessages,
                               std::string_view lang);

}  // namespace engine
