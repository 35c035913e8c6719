/*
 * Owns the skins and works out which one is unlocked next. SetCatalogue takes the skins in and
 * resolves names to raw pointers; OnCreate then lays the stored progress over them, so the
 * catalogue has to be set first. Saving writes skinsData, not the skins themselves, so a change to
 * a Skin is lost unless AddOrUpdateSkinData copies it into its record. The unlock queries read the
 * live flags on the skins.
 */
#include "src/skins/skin_repository.h"

#include "engine/core/log.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/stored_json.h"
#include "engine/scene/scene_object.h"

namespace Skins {

using Json = engine::stored::Json;

std::string ToJson(const SkinsData& data) {
  Json list = Json::array();
  for (const SkinData& s : data.Skins)
    list.push_back(Json{{"Name", s.Name},
                        {"Available", s.Available},
                        {"Skipped", s.Skipped},
                        {"AdsViewCount", s.AdsViewCount}});
  Json root;
  root["Skins"] = list;
  return root.dump();
}

SkinsData FromJson(std::string_view text, bool* damaged) {
  namespace st = engine::stored;
  SkinsData out;
  int skipped = 0;
  // With exceptions turned off, malformed text gives a discarded value that fails is_object()
  // below. It ends up as an empty result reported as damaged, not as a throw.
  st::Json root = st::Json::parse(text, nullptr, false);
  const st::Json* list = nullptr;
  if (root.is_object() && root.contains("Skins") && root["Skins"].is_array())
    list = &root["Skins"];
  else
    ++skipped;
  // One unreadable record costs that record, not the others.
  for (const st::Json& s : list ? *list : st::Json::array()) {
    try {
      out.Skins.push_back({st::String(st::Field(s, "Name")), st::Bool(st::Field(s, "Available")),
                           st::Bool(st::Field(s, "Skipped")),
                           st::Int32(st::Field(s, "AdsViewCount"))});
    } catch (const std::exception&) {
      ++skipped;
    }
  }
  if (skipped > 0)
    engine::Log::Warn(std::string("settings \"") + SkinRepository::SkinsDataKey + "\": skipped " +
                      std::to_string(skipped) + " unreadable skin record(s)");
  if (damaged) *damaged = skipped > 0;
  return out;
}

void SkinRepository::SetCatalogue(SkinCatalogue catalogue) {
  // The other lists point into owned, so they are all emptied together with it.
  owned.clear();
  skins.clear();
  characterSkins.clear();
  weaponSkins.clear();
  defaultSkins.clear();
  skinsOpenInfo.clear();
  for (auto& s : catalogue.characterSkins) {
    // The raw pointer is taken before the move empties s; the skin itself stays at the same
    // address.
    characterSkins.push_back(s.get());
    owned.push_back(std::move(s));
  }
  for (auto& s : catalogue.weaponSkins) {
    weaponSkins.push_back(s.get());
    owned.push_back(std::move(s));
  }
  for (CharacterSkin* s : characterSkins) skins.push_back(s);
  for (WeaponSkin* s : weaponSkins) skins.push_back(s);
  // FindSkin searches owned, so names can be resolved only after both loops above have moved the
  // skins in. Names it cannot find are left out.
  for (const std::string& name : catalogue.defaultSkins)
    if (Skin* s = FindSkin(name)) defaultSkins.push_back(s);
  for (const auto& e : catalogue.skinsOpenInfo)
    if (Skin* s = FindSkin(e.skin)) skinsOpenInfo.push_back({e.Level, e.Stage, s});
  skinStage1 = catalogue.SkinStage1;
  skinStage2 = catalogue.SkinStage2;
}

void SkinRepository::OnCreate() {
  // A copy that loses the claim stops here, before it loads any progress.
  if (!engine::ClaimSingleInstance(this, Instance)) return;
  gameObject().SetParent(nullptr);
  engine::World::Current().DontDestroyOnLoad(&gameObject());
  // SetCatalogue has already filled this list; without the clear each skin would appear twice.
  skins.clear();
  for (CharacterSkin* s : characterSkins) skins.push_back(s);
  for (WeaponSkin* s : weaponSkins) skins.push_back(s);
  skinsData = LoadSkinData();
  // Applies the first record with the skin's name. A skin without a record keeps its authored
  // flags.
  auto overlay = [&](Skin* skin) {
    for (const SkinData& d : skinsData.Skins)
      if (d.Name == skin->Name) return skin->UpdateData(d);
  };
  for (CharacterSkin* s : characterSkins) overlay(s);
  for (WeaponSkin* s : weaponSkins) overlay(s);
}

void SkinRepository::OnDestroy() {
  // A duplicate being destroyed must not clear the reference to the surviving repository.
  if (Instance.Get() == this) Instance = {};
}

void SkinRepository::OnApplicationFocus(bool focus) {
  if (!focus) SaveSkinData();
}

void SkinRepository::OnApplicationQuit() { SaveSkinData(); }

Skin* SkinRepository::FindSkin(std::string_view name) const {
  for (const auto& s : owned)
    if (s->Name == name) return s.get();
  return nullptr;
}

CharacterSkin* SkinRepository::FindCharacterSkin(std::string_view name) const {
  for (CharacterSkin* s : characterSkins)
    if (s->Name == name) return s;
  return nullptr;
}

WeaponSkin* SkinRepository::FindWeaponSkin(std::string_view name) const {
  for (WeaponSkin* s : weaponSkins)
    if (s->Name == name) return s;
  return nullptr;
}

SkinsData SkinRepository::LoadSkinData() const {
  if (!store_.HasKey(SkinsDataKey)) return {};
  const std::string text = store_.GetString(SkinsDataKey);
  bool damaged = false;
  SkinsData data = FromJson(text, &damaged);
  // The records are written back whole when the game leaves: the damaged text is kept first.
  if (damaged) engine::stored::KeepDamagedValue(store_, SkinsDataKey, text);
  return data;
}

void SkinRepository::SaveSkinData() const {
  store_.SetString(SkinsDataKey, ToJson(skinsData));
  store_.Save();
}

void SkinRepository::AddOrUpdateSkinData(const Skin& skin) {
  SkinData* record = nullptr;
  for (SkinData& d : skinsData.Skins)
    if (d.Name == skin.Name) record = &d;
  // The pointer into the vector stays good because nothing more is added before the fields are
  // written.
  if (!record) record = &skinsData.Skins.emplace_back(SkinData{.Name = skin.Name});
  record->Available = skin.Available;
  record->Skipped = skin.Skipped;
  record->AdsViewCount = skin.CurrentViewCount;
  SaveSkinData();
}

bool SkinRepository::HasEntriesFor(int level) const {
  for (const SkinOpenInfo& e : skinsOpenInfo)
    if (e.Level == level) return true;
  return false;
}

Skin* SkinRepository::FirstOpenable() const {
  for (const SkinOpenInfo& e : skinsOpenInfo)
    if (!e.Skin->Available && !e.Skin->Skipped) return e.Skin;
  return nullptr;
}

// A level with entries of its own uses only those, and gives null when none fits the stage. Other
// levels hand out the first openable skin, but only at the two fixed stages: with 2 and 5, stage 3
// gives null and stage 5 gives FirstOpenable().
Skin* SkinRepository::GetSkinForOpen(int level, int stage) const {
  Skin* candidate = nullptr;
  for (const SkinOpenInfo& e : skinsOpenInfo)
    if (e.Level == level && e.Stage == stage && !e.Skin->Skipped) candidate = e.Skin;
  if (HasEntriesFor(level)) return candidate;
  if (stage != skinStage1 && stage != skinStage2) return nullptr;
  return FirstOpenable();
}

// Finds the level's first listed entry at or after `stage`, then searches from there to the end of
// the list, across levels, for a locked, unskipped skin. skinStage stays that of the starting
// entry. With (1,2,A), (1,5,B), (2,2,C) and B already available, level 1 stage 3 returns C with
// skinStage 5.
Skin* SkinRepository::GetNextSkinForOpen(int level, int stage, int& skinStage) const {
  skinStage = skinStage1;
  for (size_t i = 0; i < skinsOpenInfo.size(); ++i) {
    const SkinOpenInfo& e = skinsOpenInfo[i];
    if (e.Level != level || e.Stage < stage) continue;
    skinStage = e.Stage;
    for (size_t j = i; j < skinsOpenInfo.size(); ++j) {
      Skin* s = skinsOpenInfo[j].Skin;
      if (!s->Available && !s->Skipped) return s;
    }
    return nullptr;
  }
  // The order of these two tests matters, as the second overrides the first. With stages 2 and 5,
  // stage 1 gives 2, stage 4 gives 5, and stage 6 keeps the 2 set at the top.
  if (stage <= skinStage2) skinStage = skinStage2;
  if (stage <= skinStage1) skinStage = skinStage1;
  return FirstOpenable();
}

int SkinRepository::GetPrevSkinStage(int level, int stage) const {
  int prev = 0;
  for (const SkinOpenInfo& e : skinsOpenInfo) {
    if (e.Level == level && e.Stage < stage) {
      prev = e.Stage;
      break;
    }
  }
  if (HasEntriesFor(level)) return prev;
  // Levels without entries use the fixed stages: with 2 and 5, stages up to 2 give 0, and 3 to 5
  // give 2.
  if (stage <= skinStage1) return 0;
  if (stage <= skinStage2) return skinStage1;
  return 0;
}

}  // namespace Skins
