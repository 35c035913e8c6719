#pragma once
// The catalogue of every skin, its stored progress and the unlock order that decides which
// skin the player works towards after each completed stage. One copy lives for the whole
// run; a later copy destroys itself.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/world.h"

#include "src/skins/skin.h"

namespace engine {
class SettingsStore;
class ContentNode;
}  // namespace engine

namespace Skins {

// The compact stored text {"Skins":[{"Name":..,"Available":..,"Skipped":..,"AdsViewCount":..}]}.
std::string ToJson(const SkinsData& data);
// The readable records of the text; `damaged` tells whether any part could not be read.
SkinsData FromJson(std::string_view text, bool* damaged = nullptr);

// The authored catalogue, filled by the content loader before the repository is created.
struct SkinCatalogue {
  std::vector<std::unique_ptr<CharacterSkin>> characterSkins;
  std::vector<std::unique_ptr<WeaponSkin>> weaponSkins;
  std::vector<std::string> defaultSkins;  // names, hero and weapon skins mixed
  struct OpenEntry {
    int32_t Level = 0;
    int32_t Stage = 0;
    std::string skin;
  };
  std::vector<OpenEntry> skinsOpenInfo;
  int32_t SkinStage1 = 2;
  int32_t SkinStage2 = 5;
};

// Reads an authored catalogue; throws engine::ContentError naming the file and path of the
// first fault (unknown names, duplicate names, two entries for one level and stage,
// SkinStage1 not below SkinStage2).
SkinCatalogue LoadSkinCatalogue(const engine::ContentNode& root);
// The shipped catalogue, content/skins.json.
SkinCatalogue LoadShippedSkinCatalogue();

class SkinRepository : public engine::Component {
 public:
  // The store the repository reads and writes; it outlives the repository.
  explicit SkinRepository(engine::SettingsStore& store) : store_(store) {}

  static inline engine::Ref<SkinRepository> Instance;
  static constexpr const char* SkinsDataKey = "skinsdata";

  // Set before the object is activated; the repository takes the skins over.
  void SetCatalogue(SkinCatalogue catalogue);

  const std::vector<Skin*>& Skins() const { return skins; }
  const std::vector<CharacterSkin*>& CharacterSkins() const { return characterSkins; }
  const std::vector<WeaponSkin*>& WeaponSkins() const { return weaponSkins; }
  const std::vector<Skin*>& DefaultSkins() const { return defaultSkins; }
  const std::vector<SkinOpenInfo>& SkinsOpenInfo() const { return skinsOpenInfo; }
  int32_t SkinStage1() const { return skinStage1; }
  int32_t SkinStage2() const { return skinStage2; }

  Skin* FindSkin(std::string_view name) const;
  CharacterSkin* FindCharacterSkin(std::string_view name) const;
  WeaponSkin* FindWeaponSkin(std::string_view name) const;

  SkinsData LoadSkinData() const;
  void SaveSkinData() const;
  // Records the skin's changeable state. Also saves at once, so a purchase is never shown
  // locked again after a crash.
  void AddOrUpdateSkinData(const Skin& skin);

  Skin* GetSkinForOpen(int level, int stage) const;
  Skin* GetNextSkinForOpen(int level, int stage, int& skinStage) const;
  int GetPrevSkinStage(int level, int stage) const;

  const SkinsData& records() const { return skinsData; }

  void OnCreate() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focus) override;
  void OnApplicationQuit() override;

 private:
  bool HasEntriesFor(int level) const;
  Skin* FirstOpenable() const;

  std::vector<std::unique_ptr<Skin>> owned;
  std::vector<Skin*> skins;
  std::vector<CharacterSkin*> characterSkins;
  std::vector<Skin*> defaultSkins;
  std::vector<WeaponSkin*> weaponSkins;
  std::vector<SkinOpenInfo> skinsOpenInfo;
  SkinsData skinsData;
  int32_t skinStage1 = 2;
  int32_t skinStage2 = 5;
  engine::SettingsStore& store_;
};

}  // namespace Skins
