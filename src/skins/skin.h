#pragma once
// A skin is authored data shared by every part of the game that deals with looks: the
// catalogue owns the objects, everything else points at them. Only Available, Skipped and
// CurrentViewCount change at run time.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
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

// How a hero skin dresses the procedural ninja.
struct HeroLook {
  engine::Color suit{0.10f, 0.10f, 0.12f, 1};
  engine::Color skin{0.93f, 0.76f, 0.62f, 1};
  engine::Color mask{0.10f, 0.10f, 0.12f, 1};
  engine::Color headband{0.80f, 0.10f, 0.10f, 1};
  engine::Color belt{0.80f, 0.10f, 0.10f, 1};
  float height = 1.0f;  // scale of the whole body
  float bulk = 1.0f;    // scale across the torso and limbs
  bool hood = true;     // the mask covers the head
  bool scarf = false;   // a trailing scarf from the headband
};

// How a weapon skin shapes the blade in the ninja's hand.
struct BladeLook {
  engine::Color blade{0.85f, 0.88f, 0.92f, 1};
  engine::Color hilt{0.15f, 0.10f, 0.08f, 1};
  engine::Color glow{1, 1, 1, 0};  // alpha 0: no glow
  engine::Color trail{1, 1, 1, 0.5f};
  float length = 1.0f;
  float width = 1.0f;
  float curve = 0.15f;  // 0 straight, 1 a half moon
};

class CharacterSkin : public Skin {
 public:
  std::string IconSprite;  // the portrait beside the hearts
  HeroLook look;
};

class WeaponSkin : public Skin {
 public:
  engine::Template VFXTemplate;
  BladeLook look;
};

// One step of the unlock order: the skin handed out after `Stage` completed stages of
// level `Level`.
struct SkinOpenInfo {
  int32_t Level = 0;
  int32_t Stage = 0;
  Skins::Skin* Skin = nullptr;
};

}  // namespace Skins
