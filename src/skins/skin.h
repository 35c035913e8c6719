#pragma once
// A skin is authored data shared by every part of the game that deals with looks: the
// catalogue owns the objects, everything else points at them. Only Available, Skipped and
// CurrentViewCount change at run time.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/templates.h"

namespace Skins {

// One skin's stored progress.
struct SkinData {
  std::string Name;
  bool Available = false;
  bool Skipped = false;
  int32_t AdsViewCount = 0;
  bool operator==(const SkinData&) const = default;
};

struct SkinsData {
  std::vector<SkinData> Skins;
};

class Skin {
 public:
  virtual ~Skin() = default;

  int32_t Id = 0;
  std::string Name;
  engine::Template SkinTemplate;
  std::string Sprite;              // atlas sprite name while available
  std::string NotAvailableSprite;  // atlas sprite name while locked
  bool Available = false;
  bool Skipped = false;
  bool ForAds = false;
  int32_t NeedViewCount = 0;
  int32_t CurrentViewCount = 0;
  bool ForCoins = false;
  int32_t Price = 0;

  // Takes the stored progress when the record is this skin's (names compared exactly).
  void UpdateData(const SkinData& data) {
    if (data.Name != Name) return;
    Available = data.Available;
    Skipped = data.Skipped;
    CurrentViewCount = data.AdsViewCount;
  }
};

class CharacterSkin : public Skin {
 public:
  std::string IconSprite;  // the portrait beside the hearts
};

class WeaponSkin : public Skin {
 public:
  engine::Template VFXTemplate;
};

// One step of the unlock order: the skin handed out after `Stage` completed stages of
// level `Level`.
struct SkinOpenInfo {
  int32_t Level = 0;
  int32_t Stage = 0;
  Skins::Skin* Skin = nullptr;
};

}  // namespace Skins
