/*
 * Holds one table of texts for the whole process and looks them up by key and current language.
 * Most calls reach the table through Loaded, which reads the shipped file on first use; Load
 * builds a new table and swaps it in whole. SetLanguage changes only the language name, and Get
 * works out the column from it on each call. The functions at the end derive a language code from
 * the system and do not touch the table.
 */
#include "engine/platform/strings.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/platform/content.h"

namespace engine {
namespace {

struct Table {
  bool loaded = false;
  std::vector<std::string> languages;
  std::string language;
  // key -> one text per language, in the order of `languages`
  std::map<std::string, std::vector<std::string>, std::less<>> texts;
  // Unknown keys already logged; a new table starts with none.
  std::set<std::string, std::less<>> reported;
};

Table& TheTable() {
  static Table t;
  return t;
}

// The reference stays good across the load, because Load assigns into the same static object.
Table& Loaded() {
  Table& t = TheTable();
  if (!t.loaded) Strings::LoadShipped();
  return t;
}

// With languages {"zh", "en"} and "en" current this gives 1, the column to read in each row.
size_t LanguageIndex(const Table& t) {
  auto it = std::find(t.languages.begin(), t.languages.end(), t.language);
  return it == t.languages.end() ? 0 : static_cast<size_t>(it - t.languages.begin());
}

}  // namespace

void Strings::Load(const ContentNode& root) {
  // Filled apart from the live table and moved in at the end, so a load that throws midway leaves
  // the old texts in use.
  Table next;
  for (const ContentNode& l : root.Array("languages")) next.languages.push_back(l.AsString());
  if (next.languages.empty()) root.Fail("languages", "the table needs at least one language");
  const ContentNode texts = root.Child("texts");
  for (const std::string& key : texts.Keys()) {
    const ContentNode entry = texts.Child(key);
    std::vector<std::string> row;
    for (const std::string& l : next.languages) row.push_back(entry.String(l));
    for (const std::string& l : entry.Keys())
      if (std::find(next.languages.begin(), next.languages.end(), l) == next.languages.end())
        entry.Fail(l, "\"" + l + "\" is not one of the table's languages");
    next.texts.emplace(key, std::move(row));
  }
  Table& t = TheTable();
  // A reload keeps the player's language if the new table has it; otherwise, as on the first load,
  // the first one is taken.
  next.language =
      std::find(next.languages.begin(), next.languages.end(), t.language) != next.languages.end()
          ? t.language
          : next.languages.front();
  next.loaded = true;
  t = std::move(next);
}

void Strings::LoadShipped() { Load(ContentDocument::Load(Content::File("strings.json")).Root()); }

const std::vector<std::string>& Strings::Languages() { return Loaded().languages; }

bool Strings::Speaks(std::string_view language) {
  const Table& t = Loaded();
  return std::find(t.languages.begin(), t.languages.end(), language) != t.languages.end();
}

const std::string& Strings::Language() { return Loaded().language; }

bool Strings::SetLanguage(std::string_view language) {
  Table& t = Loaded();
  if (!Speaks(language)) return false;
  if (t.language == language) return true;
  // Set before the signal is raised, so listeners that call Get already receive the new language.
  t.language = std::string(language);
  Signal<>& changed = Changed();
  if (!changed.Empty()) changed();
  return true;
}

std::string Strings::Get(std::string_view key) {
  Table& t = Loaded();
  auto it = t.texts.find(key);
  if (it == t.texts.end()) {
    if (t.reported.insert(std::string(key)).second) Log::Warn("strings: no text for \"", key, "\"");
    return std::string(key);
  }
  // The index fits because Load gives each row one text per language, in the same order.
  return it->second[LanguageIndex(t)];
}

std::string Strings::Format(std::string_view key, const std::vector<std::string>& args) {
  std::string text = Get(key);
  size_t from = 0;
  for (const std::string& a : args) {
    const size_t at = text.find("{}", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, a);
    // Searching resumes after the inserted text, so a "{}" inside an argument stays as it is. "{}
    // of {}" with "3" and "10" gives "3 of 10"; spare arguments are dropped and spare "{}" remain.
    from = at + a.size();
  }
  return text;
}

Signal<>& Strings::Changed() {
  static Signal<> changed;
  return changed;
}

std::string LanguageFromLocale(std::string_view lcAll, std::string_view lcMessages,
                               std::string_view lang) {
  std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  // "zh_CN.UTF-8", "en_GB", "de_DE@euro": the language is the part before '_', '.' or '@'.
  locale = locale.substr(0, locale.find_first_of("_.@"));
  // Compared after the cut, so "C.UTF-8" counts as neutral too.
  if (locale == "C" || locale == "POSIX") return "";
  std::string out;
  for (char c : locale) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

std::string SystemLanguage() {
  auto env = [](const char* name) -> std::string_view {
    const char* v = std::getenv(name);
    return v ? v : "";
  };
  const std::string_view all = env("LC_ALL"), messages = env("LC_MESSAGES"), lang = env("LANG");
  if (!all.empty() || !messages.empty() || !lang.empty())
    return LanguageFromLocale(all, messages, lang);
  // A phone has no locale variables: its system's list of preferred languages decides.
  std::string language;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) language = LanguageFromLocale("", "", locales[0].language);
    // Frees the list along with its strings, so the language must be copied out before this.
    SDL_free(locales);
  }
  return language;
}

}  // namespace engine
