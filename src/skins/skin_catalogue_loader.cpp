/*
 * Builds a SkinCatalogue from the authored content and checks it while reading. Heroes and weapons
 * come first because they fill the set of known names against which the default skins and the
 * unlock order are then checked. Both of those refer to skins by name;
 * SkinRepository::SetCatalogue later turns the names into pointers. A fault leaves by exception,
 * so a half-filled catalogue is not returned.
 */
#include <set>
#include <utility>

#include "engine/platform/content.h"

#include "src/skins/skin_repository.h"

namespace Skins {

using engine::ContentNode;

namespace {

// Fills the fields that hero and weapon skins share. The name is read before the sprites because
// their fallbacks are built from it: "Ronin" gives "skin_Ronin" and "skin_Ronin_locked".
void ReadCommon(const ContentNode& n, Skin& s) {
  s.Id = n.Int("id");
  s.Name = n.String("name");
  if (s.Name.empty()) n.Fail("name", "a skin needs a name");
  // The owned list is stored as comma-terminated names.
  if (s.Name.find(',') != std::string::npos) n.Fail("name", "a skin name cannot hold a comma");
  s.SkinTemplate = engine::Template{n.String("template", "")};
  s.Sprite = n.String("sprite", "skin_" + s.Name);
  s.NotAvailableSprite = n.String("lockedSprite", "skin_" + s.Name + "_locked");
  s.Available = n.Bool("available", false);
  s.Skipped = n.Bool("skipped", false);
  s.ForAds = n.Bool("forAds", false);
  s.NeedViewCount = n.Int("videos", 0);
  s.ForCoins = n.Bool("forCoins", false);
  s.Price = n.Int("price", 0);
  // The count matters only when the flag is set, so a skin that is not for videos may leave it at
  // 0. The price below follows the same rule.
  if (s.ForAds && s.NeedViewCount <= 0) n.Fail("videos", "a skin for videos needs at least one");
  if (s.ForCoins && s.Price <= 0) n.Fail("price", "a skin for coins needs a price");
}

// Each default of HeroLook is passed as the fallback for its own field, so authored data need only
// list what differs.
HeroLook ReadHeroLook(const ContentNode& n) {
  HeroLook l;
  l.suit = n.Colour("suit", l.suit);
  l.skin = n.Colour("skin", l.skin);
  l.mask = n.Colour("mask", l.mask);
  l.headband = n.Colour("headband", l.headband);
  l.belt = n.Colour("belt", l.belt);
  l.height = n.Float("height", l.height);
  l.bulk = n.Float("bulk", l.bulk);
  l.hood = n.Bool("hood", l.hood);
  l.scarf = n.Bool("scarf", l.scarf);
  return l;
}

BladeLook ReadBladeLook(const ContentNode& n) {
  BladeLook l;
  l.blade = n.Colour("blade", l.blade);
  l.hilt = n.Colour("hilt", l.hilt);
  l.glow = n.Colour("glow", l.glow);
  l.trail = n.Colour("trail", l.trail);
  l.length = n.Float("length", l.length);
  l.width = n.Float("width", l.width);
  l.curve = n.Float("curve", l.curve);
  return l;
}

}  // namespace

SkinCatalogue LoadSkinCatalogue(const ContentNode& root) {
  SkinCatalogue c;
  std::set<std::string> names;
  // One set serves heroes and weapons alike, because FindSkin and the stored progress identify a
  // skin by name alone. A hero and a weapon therefore cannot share a name.
  auto claim = [&](const ContentNode& n, const std::string& name) {
    if (!names.insert(name).second) n.Fail("name", "skin name \"" + name + "\" is used twice");
  };
  for (const ContentNode& n : root.Array("heroes")) {
    auto s = std::make_unique<CharacterSkin>();
    ReadCommon(n, *s);
    claim(n, s->Name);
    s->IconSprite = n.String("icon", "portrait_" + s->Name);
    if (auto look = n.Optional("look")) s->look = ReadHeroLook(*look);
    c.characterSkins.push_back(std::move(s));
  }
  for (const ContentNode& n : root.Array("weapons")) {
    auto s = std::make_unique<WeaponSkin>();
    ReadCommon(n, *s);
    claim(n, s->Name);
    s->VFXTemplate = engine::Template{n.String("vfxTemplate", "")};
    if (auto look = n.Optional("look")) s->look = ReadBladeLook(*look);
    c.weaponSkins.push_back(std::move(s));
  }
  // PlayerSkinService falls back to the first hero or weapon when the defaults hold none of that
  // kind, so neither list may be empty.
  if (c.characterSkins.empty()) root.Fail("heroes", "the catalogue needs at least one hero skin");
  if (c.weaponSkins.empty()) root.Fail("weapons", "the catalogue needs at least one weapon skin");

  std::vector<ContentNode> defaults = root.Child("defaultSkins").Elements();
  for (const ContentNode& d : defaults) {
    std::string name = d.AsString();
    if (!names.count(name)) d.Fail("unknown skin \"" + name + "\"");
    c.defaultSkins.push_back(name);
  }
  // Keyed by level and stage together: (3, 2) and (3, 5) can both exist, but a second (3, 2)
  // fails.
  std::set<std::pair<int, int>> slots;
  for (const ContentNode& e : root.Array("unlockOrder")) {
    SkinCatalogue::OpenEntry entry{e.Int("level"), e.Int("stage"), e.String("skin")};
    if (!names.count(entry.skin)) e.Fail("skin", "unknown skin \"" + entry.skin + "\"");
    if (!slots.insert({entry.Level, entry.Stage}).second)
      e.Fail("two entries for level " + std::to_string(entry.Level) + " stage " +
             std::to_string(entry.Stage));
    // Entries keep their authored order and are not sorted; the repository walks them in this
    // order to find the next skin.
    c.skinsOpenInfo.push_back(std::move(entry));
  }
  c.SkinStage1 = root.Int("skinStage1");
  c.SkinStage2 = root.Int("skinStage2");
  if (c.SkinStage1 >= c.SkinStage2) root.Fail("skinStage2", "skinStage1 must be below skinStage2");
  return c;
}

SkinCatalogue LoadShippedSkinCatalogue() {
  return LoadSkinCatalogue(
      engine::ContentDocument::Load(engine::Content::File("skins.json")).Root());
}

}  // namespace Skins
