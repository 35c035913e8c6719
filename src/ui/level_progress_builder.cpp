/*
 * Turns the authored boss icons into named templates and assembles the widget tree of the progress
 * bar, handing each movable or recolourable piece to a LevelProgressUI through its fields. No boss
 * icon is placed here: the bar later instantiates the templates by name, so registration and the
 * names stored in BossIcons have to agree. Backgrounds and icons hang under two separate strips,
 * which lets the bar slide them by different distances. The finished panel is returned hidden.
 */
#include "src/ui/level_progress_builder.h"

#include <string>

#include "engine/platform/content.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

#include "src/ui/level_progress_ui.h"
#include "src/ui/widget_kit.h"

namespace Game::UI {

using namespace engine;

namespace {
// Over the menu's backdrop; every picture lets taps through to the menu's controls.
constexpr int kLevelProgressOrder = 25;
// Also the width of the line template, which LevelProgressUI::LineWidth measures to space the
// icons, so changing it moves icons and lines together. It has to stay above 200, the size of the
// largest ring, or neighbouring icons overlap.
constexpr float kIconSpacing = 300;
constexpr float kBandHeight = 560;
const char* kLineTemplate = "BossProgressLine";

// The sprite name is copied into the lambda because the template is instantiated long after the
// settings that def refers to may be gone.
void RegisterIconTemplate(const BossIconDef& def) {
  std::string sprite = def.sprite;
  Templates::Register("BossProgressIcon " + def.boss, [sprite](SceneObject& root) {
    ui::EnsureRect(root).SetSizeDelta({190, 190});
    auto* icon = root.AddComponent<BossProgressIcon>();
    // Rings start hidden, as do the faces, the mark and the stage panel; BossProgressIcon's Show
    // methods switch on the set that fits the boss's state. Only the disc is permanently visible.
    auto ring = [&](const char* name, float size, Color c) {
      auto* img =
          Kit::Picture(Kit::Widget(name, &root, {0.5f, 0.5f}, {0, 0}, {size, size}), "ring", c);
      img->gameObject().SetActive(false);
      return img;
    };
    auto* disc = Kit::Picture(Kit::Widget("Disc", &root, {0.5f, 0.5f}, {0, 0}, {150, 150}), "dot",
                              Color::FromHex(0x1a1733, 0.92f));
    (void)disc;
    icon->CirclePrevBossImage = ring("CirclePrevBossImage", 170, Color::FromHex(0x8a8fa3));
    icon->CircleCurrBossImage = ring("CircleCurrBossImage", 200, Color::FromHex(0xffc83d));
    icon->CircleNextBossImage = ring("CircleNextBossImage", 150, Color::FromHex(0xffffff, 0.45f));
    auto face = [&](const char* name, Color c) {
      auto* img =
          Kit::Picture(Kit::Widget(name, &root, {0.5f, 0.5f}, {0, 0}, {130, 130}), sprite, c);
      img->SetPreserveAspect(true);
      img->gameObject().SetActive(false);
      return img;
    };
    // Both faces use the same sprite: white for the living boss, dark grey for the beaten one.
    icon->BossImage = face("BossImage", {1, 1, 1, 1});
    icon->DeadBossImage = face("DeadBossImage", Color::FromHex(0x50525c));
    icon->KilledImage =
        Kit::Picture(Kit::Widget("KilledImage", &root, {0.5f, 0.5f}, {0, 0}, {110, 110}),
                     "mark_killed", Color::FromHex(0xe53950));
    icon->KilledImage->gameObject().SetActive(false);
    SceneObject* stages = Kit::Widget("StageProgressPanel", &root, {0.5f, 0}, {0, -40}, {150, 64});
    Kit::Picture(stages, "stage_bar_short", Color::FromHex(0xffc83d));
    icon->StageProgressText = Kit::Label(Kit::Stretched("StageProgressText", stages), "0/7", 42,
                                         Color::FromHex(0x1a1733));
    stages->SetActive(false);
    icon->StageProgressPanel = stages;
  });
}

void RegisterLineTemplate() {
  Templates::Register(kLineTemplate, [](SceneObject& root) {
    ui::EnsureRect(root).SetSizeDelta({kIconSpacing, 12});
    Kit::Picture(&root, "white", Color::FromHex(0xffffff, 0.55f));
  });
}

// Both locations fill the strip and so start on top of each other; k only goes into the name.
// LevelProgressUI::BuildBar moves the second one a screen width to the right.
LevelBackground BuildLocation(SceneObject* strip, int k) {
  SceneObject* loc = ui::CreateWidget("Location" + std::to_string(k), strip);
  auto* rt = loc->GetComponent<ui::RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
  LevelBackground bg;
  bg.LevelImage = Kit::Picture(Kit::Stretched("LevelImage", loc), "location_warehouse");
  auto band = [&](const char* name, float anchorY, float y) {
    SceneObject* o = ui::CreateWidget(name, loc);
    auto* r = o->GetComponent<ui::RectTransform>();
    r->SetAnchors({0, anchorY}, {1, anchorY});
    r->SetAnchoredPosition({0, y});
    r->SetSizeDelta({0, 44});
    return Kit::Picture(o, "pattern_band");
  };
  // 22 is half the band's height of 44, so a band placed by its centre lies just inside the edge
  // it is anchored to.
  bg.TopPattern = band("TopPattern", 1, -22);
  bg.BottomPattern = band("BottomPattern", 0, 22);
  return bg;
}
}  // namespace

LevelProgressSettings ParseLevelProgressSettings(const ContentNode& root) {
  LevelProgressSettings s;
  for (const ContentNode& b : root.Array("bossIcons")) {
    BossIconDef def{b.String("boss"), b.String("sprite")};
    if (def.boss.empty()) b.Fail("boss", "names the boss template the icon stands for");
    // The boss name is both the lookup key and part of the template name, so a duplicate would
    // leave one of the two icons unreachable.
    for (const BossIconDef& earlier : s.bossIcons)
      if (earlier.boss == def.boss) b.Fail("boss", "a boss has exactly one icon");
    s.bossIcons.push_back(std::move(def));
  }
  if (s.bossIcons.size() < 2)
    root.Fail("bossIcons", "the bar needs at least two icons for the bosses to come");
  // The levels are not read from this document and stay empty here. While they are empty, the
  // sliding animation shows the current level's look on the old background too.
  return s;
}

LevelProgressSettings LoadShippedLevelProgressSettings() {
  return ParseLevelProgressSettings(
      ContentDocument::Load(Content::File("level_progress.json")).Root());
}

LevelProgressUI* BuildLevelProgressUI(const LevelProgressSettings& settings, SceneObject* parent) {
  Construction building;
  for (const BossIconDef& def : settings.bossIcons) RegisterIconTemplate(def);
  RegisterLineTemplate();

  SceneObject* root = parent ? Kit::Stretched("LevelProgress", parent)
                             : Kit::Canvas("LevelProgress", kLevelProgressOrder);
  auto* bar = root->AddComponent<LevelProgressUI>();
  bar->LineTemplate = {kLineTemplate};
  bar->LevelParams = settings.levels;
  // The template name has to be put together exactly as in RegisterIconTemplate, or the icon
  // cannot be found.
  for (const BossIconDef& def : settings.bossIcons)
    bar->BossIcons.push_back(
        {.BossTemplate = {def.boss}, .BossProgressIconTemplate = {"BossProgressIcon " + def.boss}});

  SceneObject* panel = Kit::Stretched("LevelProgressPanel", root);
  SceneObject* band = ui::CreateWidget("LocationBand", panel);
  auto* bandRect = band->GetComponent<ui::RectTransform>();
  bandRect->SetAnchors({0, 0.5f}, {1, 0.5f});
  bandRect->SetAnchoredPosition({0, 150});
  bandRect->SetSizeDelta({0, kBandHeight});
  SceneObject* strip = Kit::Stretched("LocationProgressPanel", band);
  bar->LocationProgressPanel = strip->GetComponent<ui::RectTransform>();
  for (int k = 0; k < 2; ++k) {
    bar->LevelBackgrounds.push_back(BuildLocation(strip, k));
    // The last child of the strip is the location BuildLocation has just added, so nothing may be
    // added to the strip between these two lines. LevelBackgrounds and Locations share their
    // indexes.
    bar->Locations.push_back(strip->children().back()->GetComponent<ui::RectTransform>());
  }

  // A point of zero size at the band's middle height: an icon at x 600 comes to the centre of the
  // screen when the panel's x is -600.
  SceneObject* bosses = Kit::Widget("BossProgressPanel", panel, {0.5f, 0.5f}, {0, 150}, {0, 0});
  bar->BossProgressPanel = bosses->GetComponent<ui::RectTransform>();

  bar->panel = panel;
  // Only the inner panel is hidden; the root carrying the LevelProgressUI component is left
  // active.
  panel->SetActive(false);
  return bar;
}

}  // namespace Game::UI
