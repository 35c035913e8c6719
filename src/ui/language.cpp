/*
 * Picks the interface language, applies it to the string table and keeps it in the settings store.
 * Start-up tries the stored choice before the system locale. A later switch applies the language
 * first, stores it second and loads the scene last, so the scene is built with the new texts.
 */
#include "src/ui/language.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/strings.h"
#include "engine/scene/world.h"

namespace Game::UI {

using engine::Strings;

std::string LanguageForLocale(std::string_view localeLanguage) {
  const std::vector<std::string>& spoken = Strings::Languages();
  if (localeLanguage.empty()) return spoken.front();
  if (Strings::Speaks(localeLanguage)) return std::string(localeLanguage);
  return Strings::Speaks("en") ? "en" : spoken.front();
}

void ChooseLanguageOnStart() {
  const std::string stored = engine::Prefs::GetString(kLanguageKey);
  if (!stored.empty() && Strings::SetLanguage(stored)) return;
  const std::string chosen = LanguageForLocale(engine::SystemLanguage());
  Strings::SetLanguage(chosen);
  engine::Prefs::SetString(kLanguageKey, chosen);
  engine::Prefs::Save();
}

std::string NextLanguage() {
  const std::vector<std::string>& spoken = Strings::Languages();
  auto it = std::find(spoken.begin(), spoken.end(), Strings::Language());
  // The iterator advances only if the current language was found; an unknown one, or the last in
  // the list, leads back to the first.
  if (it == spoken.end() || ++it == spoken.end()) return spoken.front();
  return *it;
}

bool SwitchLanguage(std::string_view language) {
  if (!Strings::SetLanguage(language)) return false;
  engine::Prefs::SetString(kLanguageKey, language);
  engine::Prefs::Save();
  engine::World& world = engine::World::Current();
  world.LoadScene(world.activeScene().buildIndex());
  return true;
}

}  // namespace Game::UI
