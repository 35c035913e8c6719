/*
 * Keeps the player's owned skins and the chosen hero and weapon in Prefs. The owned skins are one
 * string of comma-terminated names, read and split afresh on each query, so no cached copy can go
 * stale. While a key is absent, the repository's default skins stand in for it. Changes are saved
 * before listeners are told, so a listener that reads back sees the new state. The MockSkinService
 * methods defined here just throw.
 */
#include "src/skins/skin_service.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/platform/settings_store.h"

#include "src/skins/skin_repository.h"

namespace Skins {

using engine::Prefs;

namespace {

// Text that ends in a comma yields an empty last piece: "A,B," gives "A", "B" and "". Empty text
// gives one empty piece.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    // On the last piece comma is npos, and the resulting length is cut by substr to the rest of
    // the text.
    pieces.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return pieces;
}

// An empty string counts as blank. The unsigned char parameter matters because isspace is
// undefined for negative values.
bool Blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

PlayerSkinService::PlayerSkinService(const SkinRepository& repo) : repository(repo) {
  // With no stored list the defaults already count as owned, so nothing is written. With a stored
  // list, a default missing from it is appended, which also brings back a default removed earlier.
  for (Skin* s : repository.DefaultSkins())
    if (!IsSkinInProfile(s->Name)) AddSkinInProfile(s);
}

std::string PlayerSkinService::GetSkinsInProfileString() const {
  if (Prefs::HasKey(SkinsKey)) return Prefs::GetString(SkinsKey);
  std::string list;
  for (Skin* s : repository.DefaultSkins()) list += s->Name + ",";
  return list;
}

bool PlayerSkinService::IsSkinInProfile(std::string_view name) const {
  if (name.empty()) return false;
  // Whole pieces are compared, so "Red" is not found in "RedNinja,".
  for (const std::string& piece : SplitAtCommas(GetSkinsInProfileString()))
    if (!Blank(piece) && piece == name) return true;
  return false;
}

bool PlayerSkinService::IsSkinInProfile(const Skin* skin) const {
  return skin && IsSkinInProfile(skin->Name);
}

void PlayerSkinService::AddSkinInProfile(std::string_view name) {
  if (name.empty() || IsSkinInProfile(name)) return;
  // The first addition also stores the defaults, because the getter supplies them while the key is
  // absent: with defaults A and B, adding C writes "A,B,C,".
  Prefs::SetString(SkinsKey, GetSkinsInProfileString() + std::string(name) + ",");
  Prefs::Save();
  // FindSkin gives null for a name outside the catalogue, so listeners must accept null.
  if (!onAdded.Empty()) onAdded(repository.FindSkin(name));
}

void PlayerSkinService::AddSkinInProfile(const Skin* skin) {
  if (skin && !IsSkinInProfile(skin->Name)) AddSkinInProfile(skin->Name);
}

void PlayerSkinService::RemoveSkin(std::string_view name) {
  if (!IsSkinInProfile(name)) return;
  std::string list;
  bool removed = false;
  for (const std::string& piece : SplitAtCommas(GetSkinsInProfileString())) {
    if (Blank(piece)) continue;
    // Drops only the first match; the rest is rebuilt with a comma after each name, the form
    // AddSkinInProfile appends to.
    if (!removed && piece == name) {
      removed = true;
      continue;
    }
    list += piece + ",";
  }
  Prefs::SetString(SkinsKey, list);
  Prefs::Save();
}

std::vector<std::string> PlayerSkinService::GetBoughtSkins() const {
  return SplitAtCommas(GetSkinsInProfileString());
}

int PlayerSkinService::GetSkinsInProfileAmount() const {
  return static_cast<int>(GetBoughtSkins().size());
}

CharacterSkin* PlayerSkinService::DefaultCharacterSkin() const {
  // Default skins mix heroes and weapons, so the cast picks the first hero among them. The
  // catalogue's first hero is the next choice, and null is left for a catalogue without heroes.
  for (Skin* s : repository.DefaultSkins())
    if (auto* c = dynamic_cast<CharacterSkin*>(s)) return c;
  return repository.CharacterSkins().empty() ? nullptr : repository.CharacterSkins().front();
}

WeaponSkin* PlayerSkinService::DefaultWeaponSkin() const {
  for (Skin* s : repository.DefaultSkins())
    if (auto* w = dynamic_cast<WeaponSkin*>(s)) return w;
  return repository.WeaponSkins().empty() ? nullptr : repository.WeaponSkins().front();
}

CharacterSkin* PlayerSkinService::CurrentCharacterSkin() const {
  if (!Prefs::HasKey(CurrentCharacterSkinKey)) return DefaultCharacterSkin();
  CharacterSkin* s = repository.FindCharacterSkin(Prefs::GetString(CurrentCharacterSkinKey));
  // A stored name that matches no hero falls back to the default; the stored value is left as it
  // is.
  return s ? s : DefaultCharacterSkin();
}

void PlayerSkinService::CurrentCharacterSkin(CharacterSkin* value) {
  // The comparison includes the fallback, so choosing the default hero while nothing is stored
  // neither writes the key nor notifies.
  if (!value || value == CurrentCharacterSkin()) return;
  Prefs::SetString(CurrentCharacterSkinKey, value->Name);
  Prefs::Save();
  if (!onCharacter.Empty()) onCharacter(value);
}

WeaponSkin* PlayerSkinService::CurrentWeaponSkin() const {
  if (!Prefs::HasKey(CurrentWeaponSkinKey)) return DefaultWeaponSkin();
  WeaponSkin* s = repository.FindWeaponSkin(Prefs::GetString(CurrentWeaponSkinKey));
  return s ? s : DefaultWeaponSkin();
}

void PlayerSkinService::CurrentWeaponSkin(WeaponSkin* value) {
  // As with the hero, null or the weapon already in force changes nothing and raises no event.
  if (!value || value == CurrentWeaponSkin()) return;
  Prefs::SetString(CurrentWeaponSkinKey, value->Name);
  Prefs::Save();
  if (!onWeapon.Empty()) onWeapon(value);
}

namespace {
// Being marked noreturn lets the non-void methods below end without a return statement.
[[noreturn]] void NotImplemented(const char* what) {
  throw std::logic_error(std::string("MockSkinService does not implement ") + what);
}
}  // namespace

int MockSkinService::GetSkinsInProfileAmount() const { NotImplemented("GetSkinsInProfileAmount"); }
bool MockSkinService::IsSkinInProfile(std::string_view) const { NotImplemented("IsSkinInProfile"); }
bool MockSkinService::IsSkinInProfile(const Skin*) const { NotImplemented("IsSkinInProfile"); }
void MockSkinService::BuySkin(std::string_view) { NotImplemented("BuySkin"); }
void MockSkinService::RemoveSkin(std::string_view) { NotImplemented("RemoveSkin"); }
std::vector<std::string> MockSkinService::GetBoughtSkins() const {
  NotImplemented("GetBoughtSkins");
}
void MockSkinService::AddSkinInProfile(std::string_view) { NotImplemented("AddSkinInProfile"); }
void MockSkinService::AddSkinInProfile(const Skin*) { NotImplemented("AddSkinInProfile"); }
std::string MockSkinService::GetSkinsInProfileString() const {
  NotImplemented("GetSkinsInProfileString");
}

}  // namespace Skins
