#include "src/content/content_validator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "engine/anim/character_look.h"
#include "engine/platform/content.h"
#include "engine/render/camera.h"
#include "engine/scene/templates.h"

#include "src/content/color_schemes.h"
#include "src/content/enemy_template.h"
#include "src/content/level_scene.h"
#include "src/content/presentation_scene.h"
#include "src/content/stage_template.h"
#include "src/content/strings_check.h"
#include "src/enemies/enemy/weapon_templates.h"
#include "src/game/scene_load.h"
#include "src/narrative/dialogue_data.h"
#include "src/player/player_template.h"
#include "src/presentation/camera_controll.h"
#include "src/services/services_config.h"
#include "src/skins/skin_repository.h"
#include "src/stage/difficulty.h"
#include "src/ui/chest_room_builder.h"
#include "src/ui/level_interface.h"
#include "src/ui/level_progress_builder.h"

namespace content {

using engine::ContentDocument;
using engine::ContentNode;
using engine::ContentProblems;
using engine::Vec2;

namespace {

// The elevator's frame stands on its point, this wide and this tall.
constexpr float kElevatorHalfWidth = 1.3f;
constexpr float kElevatorHeight = 2.8f;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// How far a standing thing may float over (or sink into) the surface it stands on.
constexpr float kStandTolerance = 0.06f;

struct StageInfo {
  std::string file;
  StageDef def;
};

// The enemy templates by name: their kind (for what must stand on a surface and what
// flies), how tall each stands on screen, their weapon and their file.
struct EnemyInfo {
  EnemyKind kind = EnemyKind::Soldier;
  float top = 2.6f;  // from its feet to the top of its attack icon
  std::string weapon;
  std::string file;
};

// The attack icon is drawn about half a unit high around its point.
constexpr float kAttackIconHalf = 0.3f;

std::map<std::string, EnemyInfo> EnemyCatalogue(const std::filesystem::path& dir) {
  std::map<std::string, EnemyInfo> enemies;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".json") continue;
    try {
      ContentDocument doc = ContentDocument::Load(it->path());
      const EnemyDef def = ParseEnemy(doc.Root());
      // The body is 1.8 units tall at scale 1; the icon hangs over it.
      const float top =
          std::max(1.8f * def.scale, def.posAttackIcon.y * def.scale + kAttackIconHalf);
      enemies[def.name] = {def.kind, top, def.weapon.name, doc.file()};
    } catch (const engine::ContentError&) {
      // Reported where the enemies are registered.
    }
  }
  return enemies;
}

// True when `p` stands on the floor or on top of one of the room's blocks.
bool OnSurface(const StageDef& def, engine::Vec2 p) {
  if (std::fabs(p.y) <= kStandTolerance) return true;
  for (const BlockDef& b : def.blocks) {
    const float top = b.at.y + b.size.y / 2;
    if (std::fabs(p.y - top) <= kStandTolerance && p.x >= b.at.x - b.size.x / 2 - kStandTolerance &&
        p.x <= b.at.x + b.size.x / 2 + kStandTolerance)
      return true;
  }
  return false;
}

// True when `p` lies inside a solid block.
bool InsideBlock(const StageDef& def, engine::Vec2 p) {
  for (const BlockDef& b : def.blocks)
    if (std::fabs(p.x - b.at.x) < b.size.x / 2 - kStandTolerance &&
        std::fabs(p.y - b.at.y) < b.size.y / 2 - kStandTolerance)
      return true;
  return false;
}

// Chests, elevators, the boss's places and every enemy but a flying one stand on the floor
// or on a block: a thing hanging in the air reads as a mistake, and a walking enemy or a
// boss placed in mid-air falls before it is seen.
void CheckStanding(const ContentDocument& doc, const StageDef& def,
                   const std::map<std::string, EnemyInfo>& kinds, ContentProblems& problems) {
  const std::string root = doc.Root().path();
  auto stand = [&](const std::string& path, engine::Vec2 p, const char* what) {
    if (!OnSurface(def, p))
      problems.Add(doc.file(), path, std::string(what) + " does not stand on the floor or a block");
  };
  stand(root + ".start", def.start, "the start elevator");
  stand(root + ".end", def.end, "the end elevator");
  stand(root + ".boss", def.boss, "the boss's place");
  // Unless authored, the boss talks a little short of the end elevator.
  stand(root + (def.narrativeBoss ? ".narrativeBoss" : ".end"), def.NarrativePlace(),
        "the boss's dialogue place");
  for (size_t i = 0; i < def.chests.size(); ++i)
    stand(root + ".chests[" + std::to_string(i) + "]", def.chests[i], "the chest");
  for (size_t i = 0; i < def.enemies.size(); ++i) {
    const EnemyMarker& m = def.enemies[i];
    const std::string path = root + ".enemies[" + std::to_string(i) + "]";
    auto kind = kinds.find(m.name);
    if (kind != kinds.end() && kind->second.kind == EnemyKind::Fly) {
      for (size_t k = 0; k < m.points.size(); ++k)
        if (InsideBlock(def, m.points[k]))
          problems.Add(doc.file(), path + ".points[" + std::to_string(k) + "]",
                       "the flight point lies inside a block");
      if (m.points.empty())
        problems.Add(doc.file(), path + ".points", "a flying enemy needs its flight points");
      continue;
    }
    stand(path + ".at", m.at, "the enemy");
    for (size_t k = 0; k < m.points.size(); ++k)
      stand(path + ".points[" + std::to_string(k) + "]", m.points[k], "the patrol point");
  }
}

// What the camera shows of a room: for every place the ninja can stand, the camera's
// window (its own clamp, with the room's height range) must show the ninja and every
// enemy and boss of the room whole, feet at least kFeetMargin of the screen above its
// bottom edge and tops below the interface's top band, at every aspect ratio shipped.
constexpr float kFeetMargin = 0.12f;
constexpr float kNinjaShare = 0.10f;
// The heads-up display's top rows (hearts and portrait, coins, the level name with its
// stage icons, the boss bar) reach this far down the 1920x1080 reference canvas.
constexpr float kHudTopBand = 190;
struct Aspect {
  const char* name;
  float width, height;
};
constexpr Aspect kAspects[] = {{"4:3", 1440, 1080}, {"16:9", 1920, 1080}, {"19.5:9", 2340, 1080}};

// The band's share of the screen's height: the level canvas matches the screen's height.
float TopBandShare(const Aspect& a) {
  const float match = 1;
  const float lw = std::log2(a.width / 1920), lh = std::log2(a.height / 1080);
  const float scale = std::exp2(lw + (lh - lw) * match);
  return kHudTopBand * scale / a.height;
}

float ClampLow(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

void CheckFraming(const ContentDocument& doc, const StageDef& def, const CameraView& camera,
                  const std::map<std::string, EnemyInfo>& shapes, ContentProblems& problems) {
  const std::string root = doc.Root().path();
  const float h = camera.HalfHeight(), view = 2 * h;
  const Vec2 range = def.HeightRange();
  struct Spot {
    std::string path, what;
    float feet, top;  // world heights
  };
  // Where the ninja stands: the floor, the elevators, and every block top it fits under the
  // ceiling.
  std::vector<Spot> ninja{{root + ".size", "the ninja on the floor", 0, camera.ninjaHeight}};
  for (size_t i = 0; i < def.blocks.size(); ++i) {
    const float top = def.blocks[i].at.y + def.blocks[i].size.y / 2;
    if (top > 0 && top + camera.ninjaHeight <= def.size.y)
      ninja.push_back({root + ".blocks[" + std::to_string(i) + "]", "the ninja on the block", top,
                       top + camera.ninjaHeight});
  }
  for (auto [field, at] : {std::pair{"start", def.start}, std::pair{"end", def.end}})
    ninja.push_back(
        {root + "." + field, "the ninja at the elevator", at.y, at.y + camera.ninjaHeight});
  std::vector<Spot> things = ninja;
  float bossTop = 0;
  for (const auto& [name, shape] : shapes)
    if (name.rfind("Boss", 0) == 0) bossTop = std::max(bossTop, shape.top);
  things.push_back({root + ".boss", "the boss", def.boss.y, def.boss.y + bossTop});
  things.push_back({root + (def.narrativeBoss ? ".narrativeBoss" : ".end"), "the talking boss",
                    def.NarrativePlace().y, def.NarrativePlace().y + bossTop});
  for (size_t i = 0; i < def.enemies.size(); ++i) {
    const EnemyMarker& m = def.enemies[i];
    auto shape = shapes.find(m.name);
    const float top = shape != shapes.end() ? shape->second.top : 2.6f;
    const std::string path = root + ".enemies[" + std::to_string(i) + "]";
    things.push_back({path + ".at", "the enemy", m.at.y, m.at.y + top});
    for (size_t k = 0; k < m.points.size(); ++k)
      things.push_back({path + ".points[" + std::to_string(k) + "]", "the enemy", m.points[k].y,
                        m.points[k].y + top});
  }
  for (const Spot& t : things) {
    // The worst view of this thing over every place the ninja stands and every aspect.
    float worst = 0;
    std::string why;
    for (const Spot& s : ninja) {
      const float y =
          ClampLow(s.feet + camera.ninjaHeight / 2 + camera.biasY, range.x + h, range.y - h);
      const float bottom = y - h, top = y + h;
      for (const Aspect& a : kAspects) {
        char buf[240];
        const float low = t.feet - (bottom + kFeetMargin * view);
        if (low < worst) {
          worst = low;
          std::snprintf(buf, sizeof buf,
                        "%s stands %.2f above the screen's bottom edge at %s while the ninja "
                        "stands at y = %.2f; it "
                        "needs %.2f (%.0f %% of the view): lower the height range's first value",
                        t.what.c_str(), t.feet - bottom, a.name, s.feet, kFeetMargin * view,
                        kFeetMargin * 100);
          why = buf;
        }
        const float band = top - TopBandShare(a) * view;
        if (t.top - band > -worst) {
          worst = -(t.top - band);
          std::snprintf(buf, sizeof buf,
                        "%s reaches up to %.2f at %s while the ninja stands at y = %.2f, into the "
                        "interface's top "
                        "band (from %.2f)",
                        t.what.c_str(), t.top, a.name, s.feet, band);
          why = buf;
        }
      }
    }
    if (!why.empty()) problems.Add(doc.file(), t.path, why);
  }
}

// The shortest charge that still warns a player in time on a phone (the icon's ring fills
// and the warning sound plays at half charge).
constexpr float kMinWarning = 0.5f;

std::string WarningTooShort(float charge) {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "an attack charging %.2f s warns the player too late (at least %.1f s)", charge,
                kMinWarning);
  return buf;
}

// Stage templates by name; problems of each file are recorded.
std::map<std::string, StageInfo> CheckStages(const std::filesystem::path& dir,
                                             const CameraView& camera,
                                             const std::map<std::string, EnemyInfo>& kinds,
                                             ContentProblems& problems) {
  std::map<std::string, StageInfo> stages;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json") files.push_back(it->path());
  if (ec) problems.Add(dir.string(), "$", "cannot read the stage templates: " + ec.message());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    problems.Check([&] {
      ContentDocument doc = ContentDocument::Load(f);
      const ContentNode root = doc.Root();
      StageDef def = ParseStage(root);
      if (stages.count(def.name))
        root.Fail("name", "a second stage template named " + Quoted(def.name));
      // The elevators' zones stand inside the room.
      const float w = def.size.x / 2;
      for (auto [field, at] : {std::pair{"start", def.start}, std::pair{"end", def.end}})
        if (at.x - kElevatorHalfWidth < -w || at.x + kElevatorHalfWidth > w ||
            at.y + kElevatorHeight > def.size.y)
          problems.Add(doc.file(), root.path() + "." + field,
                       "the elevator's zone reaches outside the room");
      // The camera's clamp needs a height range at least as tall as the view.
      const float view = 2 * camera.HalfHeight();
      const Vec2 range = def.HeightRange();
      if (range.y - range.x < view - 1e-3f) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "the camera's height range is %.2f high, less than its view of %.2f",
                      range.y - range.x, view);
        problems.Add(doc.file(), root.path() + (def.heightRange ? ".heightRange" : ".size"), buf);
      }
      CheckStanding(doc, def, kinds, problems);
      CheckFraming(doc, def, camera, kinds, problems);
      stages[def.name] = {doc.file(), def};
    });
  }
  return stages;
}

void CheckStageRef(const ContentNode& n, const std::map<std::string, StageInfo>& stages,
                   ContentProblems& problems) {
  problems.Check([&] {
    const std::string name = n.AsString();
    if (!stages.count(name)) n.Fail("unknown stage template " + Quoted(name));
  });
}

void CheckBossRef(const ContentNode& n, ContentProblems& problems) {
  problems.Check([&] {
    const std::string name = n.AsString();
    if (!engine::Templates::Has(name)) n.Fail("unknown boss template " + Quoted(name));
  });
}

bool HasArt(const std::filesystem::path& dir, const std::string& sprite) {
  std::error_code ec;
  return !sprite.empty() && (std::filesystem::exists(dir / "art" / (sprite + ".svg"), ec) ||
                             std::filesystem::exists(dir / "art" / (sprite + ".png"), ec));
}

// Each stage of a level asks something new of the player: no room is played twice in one
// level (or in one of the repeat level's stage sets).
void CheckRoomsDiffer(const std::vector<ContentNode>& list, ContentProblems& problems) {
  std::map<std::string, size_t> first;
  for (size_t i = 0; i < list.size(); ++i)
    problems.Check([&] {
      const std::string name = list[i].AsString();
      auto [at, fresh] = first.emplace(name, i);
      if (!fresh)
        list[i].Fail(Quoted(name) + " is also stage " + std::to_string(at->second) +
                     " of this level");
    });
}

// The picture of a level's place, shown on the level panel and the progress bar's strip.
void CheckLocationPicture(const std::filesystem::path& dir, const ContentNode& level,
                          ContentProblems& problems) {
  problems.Check([&] {
    const std::string sprite = level.String("menuBackground", "");
    if (!HasArt(dir, sprite))
      level.Fail("menuBackground", "no picture " + Quoted(sprite) + " in art/");
  });
}

// Every enemy template and every weapon stands in at least this many rooms, so each is met
// more than once on the way up; bosses come with the levels instead.
constexpr int kRoomsPerKind = 3;

void CheckKindsAcrossRooms(const std::filesystem::path& dir,
                           const std::map<std::string, StageInfo>& stages,
                           const std::map<std::string, EnemyInfo>& enemies,
                           ContentProblems& problems) {
  std::map<std::string, std::set<std::string>> enemyRooms, weaponRooms;
  for (const auto& [room, info] : stages)
    for (const EnemyMarker& m : info.def.enemies) {
      enemyRooms[m.name].insert(room);
      if (auto e = enemies.find(m.name); e != enemies.end())
        weaponRooms[e->second.weapon].insert(room);
    }
  auto rooms = [](size_t n) { return std::to_string(n) + (n == 1 ? " room" : " rooms"); };
  for (const auto& [name, info] : enemies) {
    if (name.rfind("Boss", 0) == 0) continue;
    const size_t n = enemyRooms[name].size();
    if (n < kRoomsPerKind)
      problems.Add(info.file, "$.name",
                   Quoted(name) + " stands in " + rooms(n) + "; every enemy stands in at least " +
                       std::to_string(kRoomsPerKind));
  }
  problems.Check([&] {
    ContentDocument doc = ContentDocument::Load(dir / "weapons.json");
    const ContentNode list = doc.Root().Child("weapons");
    for (const std::string& weapon : list.Keys()) {
      const size_t n = weaponRooms[weapon].size();
      if (n < kRoomsPerKind)
        problems.Add(doc.file(), list.path() + "." + weapon,
                     Quoted(weapon) + " is held in " + rooms(n) +
                         "; every weapon is met in at least " + std::to_string(kRoomsPerKind));
    }
  });
}

// Every line of the dialogue carries its English beside the Chinese shown in the game.
void CheckDialogueLanguages(const std::filesystem::path& dir, ContentProblems& problems) {
  problems.Check([&] {
    ContentDocument doc = ContentDocument::Load(dir / "resources" / "DialogueData.json");
    for (const ContentNode& entry : doc.Root().Array("StagesDialogueData"))
      for (const ContentNode& r : entry.Array("Replicas")) {
        if (r.String("Text", "").empty())
          problems.Add(doc.file(), r.path() + ".Text", "the line has no Chinese text");
        if (r.String("English", "").empty())
          problems.Add(doc.file(), r.path() + ".English", "the line has no English text");
      }
  });
}

// Every boss has exactly one icon on the level progress bar, and every icon its picture.
void CheckBossIcons(const std::filesystem::path& dir,
                    const std::map<std::string, std::string>& bosses, ContentProblems& problems) {
  problems.Check([&] {
    ContentDocument doc = ContentDocument::Load(dir / "level_progress.json");
    const ContentNode root = doc.Root();
    Game::UI::ParseLevelProgressSettings(root);  // one icon per boss at most, and two at least
    std::map<std::string, int> icons;
    const std::vector<ContentNode> list = root.Array("bossIcons");
    for (const ContentNode& icon : list) {
      const std::string boss = icon.String("boss");
      ++icons[boss];
      if (!engine::Templates::Has(boss))
        problems.Add(doc.file(), icon.path() + ".boss", "unknown boss template " + Quoted(boss));
      const std::string sprite = icon.String("sprite");
      if (!HasArt(dir, sprite))
        problems.Add(doc.file(), icon.path() + ".sprite",
                     "no picture " + Quoted(sprite) + " in art/");
    }
    for (const auto& [boss, where] : bosses)
      if (!icons.count(boss) &&
          engine::Templates::Has(boss))  // an unknown one is reported where named
        problems.Add(doc.file(), root.path() + ".bossIcons",
                     "the boss " + Quoted(boss) + " (" + where + ") has no icon");
  });
}

// The skins catalogue: what the loader insists on, every picture the panels show, and an
// unlock order the progress towards the next skin can count along.
void CheckSkins(const std::filesystem::path& dir, const std::vector<int>& levelStageCounts,
                int repeatStageCount, ContentProblems& problems) {
  problems.Check([&] {
    ContentDocument doc = ContentDocument::Load(dir / "skins.json");
    const ContentNode root = doc.Root();
    const Skins::SkinCatalogue cat = Skins::LoadSkinCatalogue(root);
    std::map<int, std::string> ids;
    std::map<std::string, bool> isHero;
    for (const char* group : {"heroes", "weapons"}) {
      const bool hero = std::string(group) == "heroes";
      for (const ContentNode& n : root.Array(group)) {
        const std::string name = n.String("name");
        isHero[name] = hero;
        const int id = n.Int("id");
        if (ids.count(id))
          problems.Add(doc.file(), n.path() + ".id",
                       "id " + std::to_string(id) + " is also " + Quoted(ids[id]) + "'s");
        ids.emplace(id, name);
        std::vector<std::pair<std::string, std::string>> art{
            {"sprite", n.String("sprite", "skin_" + name)},
            {"lockedSprite", n.String("lockedSprite", "skin_" + name + "_locked")}};
        if (hero) art.push_back({"icon", n.String("icon", "portrait_" + name)});
        for (const auto& [field, sprite] : art)
          if (!HasArt(dir, sprite))
            problems.Add(doc.file(), n.path() + "." + field,
                         "no picture " + Quoted(sprite) + " in art/");
      }
    }
    bool defaultHero = false, defaultWeapon = false;
    for (const std::string& d : cat.defaultSkins) (isHero[d] ? defaultHero : defaultWeapon) = true;
    if (!defaultHero || !defaultWeapon)
      problems.Add(doc.file(), root.path() + ".defaultSkins",
                   "the defaults need a hero skin and a weapon skin to wear");
    // The new-skin panel shows after the stages up to SkinStage2, so every stage number
    // that hands a skin out is one a level reaches: 1 .. SkinStage2, within the level.
    int shortest = repeatStageCount;
    for (int n : levelStageCounts) shortest = shortest > 0 ? std::min(shortest, n) : n;
    if (cat.SkinStage1 < 1)
      problems.Add(doc.file(), root.path() + ".skinStage1", "a stage number starts at 1");
    if (shortest > 0 && cat.SkinStage2 > shortest)
      problems.Add(doc.file(), root.path() + ".skinStage2",
                   "stage " + std::to_string(cat.SkinStage2) + " is past the shortest level's " +
                       std::to_string(shortest) + " stages");
    const std::vector<ContentNode> order = root.Array("unlockOrder");
    std::set<std::string> listed;
    std::set<std::string> defaults(cat.defaultSkins.begin(), cat.defaultSkins.end());
    for (size_t i = 0; i < order.size() && i < cat.skinsOpenInfo.size(); ++i) {
      const auto& e = cat.skinsOpenInfo[i];
      const std::string path = order[i].path();
      if (e.Level < 1) problems.Add(doc.file(), path + ".level", "a level number starts at 1");
      if (e.Stage < 1 || e.Stage > cat.SkinStage2)
        problems.Add(doc.file(), path + ".stage",
                     "stage " + std::to_string(e.Stage) + " lies outside 1 .. skinStage2 (" +
                         std::to_string(cat.SkinStage2) + ")");
      const int count = e.Level >= 1 && e.Level <= static_cast<int>(levelStageCounts.size())
                            ? levelStageCounts[static_cast<size_t>(e.Level - 1)]
                            : repeatStageCount;
      if (count > 0 && e.Stage > count)
        problems.Add(
            doc.file(), path + ".stage",
            "level " + std::to_string(e.Level) + " has only " + std::to_string(count) + " stages");
      // Progress counts from the level's earlier entry to its next: they must climb.
      if (i > 0) {
        const auto& prev = cat.skinsOpenInfo[i - 1];
        if (e.Level < prev.Level || (e.Level == prev.Level && e.Stage <= prev.Stage))
          problems.Add(doc.file(), path, "the unlock order runs by level, then stage");
      }
      if (!listed.insert(e.skin).second)
        problems.Add(doc.file(), path + ".skin", Quoted(e.skin) + " is in the unlock order twice");
      if (defaults.count(e.skin))
        problems.Add(doc.file(), path + ".skin",
                     Quoted(e.skin) + " is a default skin, owned from the start");
    }
  });
}

}  // namespace

float CameraView::HalfHeight() const {
  return std::tan(fieldOfView * 0.5f * engine::kDeg2Rad) * std::fabs(distance);
}

CameraView CameraView::Game() {
  const engine::Camera camera;
  const CameraControll follow;
  const PlayerSettings player;
  return {.fieldOfView = camera.fieldOfView,
          .distance = std::fabs(follow.distZ - follow.BiasCamera.z),
          .biasY = follow.BiasCamera.y,
          .ninjaHeight = player.bodyHeight};
}

std::vector<std::string> ValidateContent(const std::filesystem::path& dir,
                                         const CameraView& camera) {
  ContentProblems problems;
  // Rooms name enemies, and enemies name weapons: the catalogues come first.
  problems.Check([&] {
    namespace W = Game::Enemy::Weapon;
    W::RegisterWeaponTemplates(
        W::ParseWeaponCatalogue(ContentDocument::Load(dir / "weapons.json").Root()));
  });
  std::vector<std::string> enemyNames;
  problems.Check([&] { enemyNames = RegisterEnemyTemplates(dir / "enemies"); });
  const std::map<std::string, EnemyInfo> enemies = EnemyCatalogue(dir / "enemies");
  const std::map<std::string, StageInfo> stages =
      CheckStages(dir / "stages", camera, enemies, problems);
  CheckKindsAcrossRooms(dir, stages, enemies, problems);
  // The scenes' own reader asks the template registry for the rooms they name; rooms
  // that failed to load were reported above and are not stood in for.
  for (const auto& [name, info] : stages)
    if (!engine::Templates::Has(name))
      engine::Templates::Register(name, [](engine::SceneObject&) {});
  problems.Check([&] { ParseExitArrow(ContentDocument::Load(dir / "exit_arrow.json").Root()); });
  // The files the game reads while it builds a scene, through the game's own readers.
  problems.Check(
      [&] { PlayerSettings::FromContent(ContentDocument::Load(dir / "player.json").Root()); });
  problems.Check([&] {
    Game::UI::ParseChestRoomSettings(ContentDocument::Load(dir / "chest_room.json").Root());
  });
  problems.Check([&] {
    Game::UI::ParseLoadingScreenSettings(ContentDocument::Load(dir / "loading_screen.json").Root());
  });
  {
    const std::string file = (dir / "services.json").string();
    const Services::ConfigResult services = Services::LoadServicesConfig(file);
    if (!services.config)
      problems.Add(file, "$",
                   services.error.rfind(file + ": ", 0) == 0
                       ? services.error.substr(file.size() + 2)
                       : services.error);
  }
  problems.Check([&] {
    if (LoadColorSchemes(dir / "color_schemes.json").empty())
      ContentDocument::Load(dir / "color_schemes.json").Root().Fail("schemes", "no colour scheme");
  });
  // The ninja must read at a glance on a phone: drawn at least a tenth of the view high.
  {
    const float drawn = engine::Looks::HeroNinja()->body.Height();
    const float view = 2 * camera.HalfHeight();
    if (drawn < kNinjaShare * view) {
      char buf[160];
      std::snprintf(
          buf, sizeof buf,
          "the ninja is drawn %.2f high, %.1f %% of the camera's %.2f-unit view (at least %.0f %%)",
          drawn, 100 * drawn / view, view, kNinjaShare * 100);
      problems.Add((dir / "player.json").string(), "$", buf);
    }
  }
  // Every boss the scenes name, with where it is named; and the catalogue's own bosses.
  std::map<std::string, std::string> bosses;
  for (const std::string& name : enemyNames)
    if (name.rfind("Boss", 0) == 0) bosses.emplace(name, "enemies/");
  std::vector<int> levelStageCounts;
  int repeatStageCount = 0;
  int previousFighters = 0;
  float previousBossCharge = 0;  // the last level's boss charge, 0 before the first

  std::optional<Narrative::DialogueData> dialogue;
  problems.Check([&] {
    dialogue = Narrative::ParseDialogueData(
        ContentDocument::Load(dir / "resources" / "DialogueData.json").Root());
  });
  CheckTexts(dir, problems);
  problems.Check([&] {
    ContentDocument doc = ContentDocument::Load(dir / "difficulty.json");
    const std::vector<DifficultyConfig> configs = ParseDifficultyConfigs(doc.Root());
    if (configs.empty()) doc.Root().Fail("DifficultyConfigs", "no difficulty configuration");
    // A won stage moves one configuration up: each is at least as hard as the one before,
    // its attacks charging no longer and starting no later.
    for (size_t i = 1; i < configs.size(); ++i)
      if (configs[i].AttackSpeed > configs[i - 1].AttackSpeed ||
          configs[i].StartAttackDelay.x > configs[i - 1].StartAttackDelay.x)
        problems.Add(doc.file(), "$.DifficultyConfigs[" + std::to_string(i) + "]",
                     "easier than the configuration before it (they run from gentle to hard)");
    // The attack icon fills while an attack charges: the player's only warning of the shot.
    for (size_t i = 0; i < configs.size(); ++i)
      if (configs[i].AttackSpeed < kMinWarning)
        problems.Add(doc.file(), "$.DifficultyConfigs[" + std::to_string(i) + "].AttackSpeed",
                     WarningTooShort(configs[i].AttackSpeed));
  });

  problems.Check([&] {
    ContentDocument build = ContentDocument::Load(dir / "build.json");
    const std::vector<ContentNode> paths = build.Root().Child("scenes").Elements();
    if (paths.empty()) build.Root().Fail("scenes", "the build list is empty");
    int expectedLevel = 1;
    for (size_t i = 0; i < paths.size(); ++i) {
      const ContentNode& entry = paths[i];
      problems.Check([&] {
        const std::string path = entry.AsString();
        if (path.size() < 7 || path.substr(path.size() - 6) != ".scene")
          entry.Fail("a scene file ends in \".scene\"");
        const std::string name = SceneNameFromPath(path);
        ContentDocument scene = ContentDocument::Load(dir / path);
        if (i == 0) return;  // the start-up scene
        const ContentNode root = scene.Root();
        ParseLevelScene(root, name);  // every field the game reads, as the game reads it
        if (SceneLoad::IsRepeatScene(name)) {
          const std::vector<ContentNode> sets = root.Array("levelStages");
          if (sets.size() < 2)
            root.Fail("levelStages", "the repeat scene needs at least two stage sets");
          std::set<std::string> drawn;
          for (const ContentNode& set : sets) {
            const std::vector<ContentNode> list = set.Array("stages");
            for (const ContentNode& s : list) {
              CheckStageRef(s, stages, problems);
              problems.Check([&] { drawn.insert(s.AsString()); });
            }
            CheckRoomsDiffer(list, problems);
            CheckLocationPicture(dir, set, problems);
          }
          // The endless level is where every room is met again.
          for (const auto& [room, info] : stages)
            if (!drawn.count(room))
              problems.Add(scene.file(), root.path() + ".levelStages",
                           "no stage set draws " + Quoted(room));
          for (const ContentNode& set : sets) {
            const int n = static_cast<int>(set.Array("stages").size());
            repeatStageCount = repeatStageCount > 0 ? std::min(repeatStageCount, n) : n;
          }
          if (root.Array("bosses").size() < 2)
            root.Fail("bosses", "the repeat scene needs at least two bosses");
          for (const ContentNode& b : root.Array("bosses")) {
            CheckBossRef(b, problems);
            problems.Check([&] { bosses[b.AsString()] = name; });
          }
          return;
        }
        std::optional<Level> level = SceneLoad::ParseLevel(name);
        if (!level)
          entry.Fail("a level scene is named \"LVL$comment$N\" or holds \"REP\", not " +
                     Quoted(name));
        if (level->NumerLevel != expectedLevel)
          entry.Fail("level " + std::to_string(level->NumerLevel) + " where level " +
                     std::to_string(expectedLevel) + " comes next in build order");
        ++expectedLevel;
        const std::vector<ContentNode> list = root.Child("stages").Elements();
        if (list.empty()) root.Fail("stages", "a level needs at least one stage");
        for (const ContentNode& s : list) CheckStageRef(s, stages, problems);
        CheckRoomsDiffer(list, problems);
        CheckLocationPicture(dir, root, problems);
        levelStageCounts.push_back(static_cast<int>(list.size()));
        if (auto speed = root.Optional("BossAttackSpeed"); speed && speed->AsFloat() > 0) {
          if (speed->AsFloat() < kMinWarning)
            problems.Add(scene.file(), speed->path(), WarningTooShort(speed->AsFloat()));
          // Each boss is at least as quick as the one below it: a slower boss higher up the
          // building reads as the climb getting easier.
          if (previousBossCharge > 0 && speed->AsFloat() > previousBossCharge) {
            char buf[160];
            std::snprintf(
                buf, sizeof buf,
                "level %d's boss charges %.2f s, longer than the %.2f s of the level before",
                level->NumerLevel, speed->AsFloat(), previousBossCharge);
            problems.Add(scene.file(), speed->path(), buf);
          }
          previousBossCharge = speed->AsFloat();
        }
        // The climb gets harder by its content too: the fights of a level (every stage
        // after the boss's greeting) place at least as many enemies as the level before.
        int fighters = 0;
        for (size_t k = 1; k < list.size(); ++k)
          if (auto room = stages.find(list[k].AsString()); room != stages.end())
            fighters += static_cast<int>(room->second.def.enemies.size());
        if (fighters < previousFighters)
          problems.Add(scene.file(), root.path() + ".stages",
                       "level " + std::to_string(level->NumerLevel) + "'s fights place " +
                           std::to_string(fighters) + " enemies, fewer than the " +
                           std::to_string(previousFighters) + " of the level before");
        previousFighters = fighters;
        if (auto boss = root.Optional("boss")) {
          CheckBossRef(*boss, problems);
          problems.Check([&] { bosses[boss->AsString()] = name; });
        }
        if (dialogue) {
          const int last = static_cast<int>(list.size()) - 1;
          for (int stage : {0, last})
            if (!dialogue->Find(level->NumerLevel, stage))
              problems.Add(scene.file(), "$.stages[" + std::to_string(stage) + "]",
                           "level " + std::to_string(level->NumerLevel) +
                               " has no dialogue for its " + (stage == 0 ? "first" : "last") +
                               " stage (stage " + std::to_string(stage + 1) + " in DialogueData)");
        }
      });
    }
  });
  CheckBossIcons(dir, bosses, problems);
  CheckDialogueLanguages(dir, problems);
  CheckSkins(dir, levelStageCounts, repeatStageCount, problems);
  return problems.lines();
}

}  // namespace content
