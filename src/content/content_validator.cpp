#include "src/content/content_validator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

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
#include "src/stage/difficulty.h"
#include "src/game/scene_load.h"
#include "src/narrative/dialogue_data.h"
#include "src/player/player_template.h"
#include "src/presentation/camera_controll.h"
#include "src/services/services_config.h"
#include "src/skins/skin_repository.h"
#include "src/ui/chest_room_builder.h"
#include "src/ui/level_progress_builder.h"

namespace content {

using engine::ContentDocument;
using engine::ContentNode;
using engine::ContentProblems;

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
// flies), their weapon and their file.
struct EnemyInfo {
  EnemyKind kind = EnemyKind::Soldier;
  std::string weapon;
  std::string file;
};

std::map<std::string, EnemyInfo> EnemyCatalogue(const std::filesystem::path& dir) {
  std::map<std::string, EnemyInfo> enemies;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".json") continue;
    try {
      ContentDocument doc = ContentDocument::Load(it->path());
      const EnemyDef def = ParseEnemy(doc.Root());
      enemies[def.name] = {def.kind, def.weapon.name, doc.file()};
    } catch (const engine::ContentError&) {
      // Reported where the enemies are registered.
    }
  }
  return enemies;
}

std::map<std::string, EnemyKind> EnemyKinds(const std::map<std::string, EnemyInfo>& enemies) {
  std::map<std::string, EnemyKind> kinds;
  for (const auto& [name, info] : enemies) kinds[name] = info.kind;
  return kinds;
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
void CheckStanding(const ContentDocument& doc, const StageDef& def, const std::map<std::string, EnemyKind>& kinds,
                   ContentProblems& problems) {
  const std::string root = doc.Root().path();
  auto stand = [&](const std::string& path, engine::Vec2 p, const char* what) {
    if (!OnSurface(def, p)) problems.Add(doc.file(), path, std::string(what) + " does not stand on the floor or a block");
  };
  stand(root + ".start", def.start, "the start elevator");
  stand(root + ".end", def.end, "the end elevator");
  stand(root + ".boss", def.boss, "the boss's place");
  // Unless authored, the boss talks a little short of the end elevator.
  stand(root + (def.narrativeBoss ? ".narrativeBoss" : ".end"), def.NarrativePlace(), "the boss's dialogue place");
  for (size_t i = 0; i < def.chests.size(); ++i)
    stand(root + ".chests[" + std::to_string(i) + "]", def.chests[i], "the chest");
  for (size_t i = 0; i < def.enemies.size(); ++i) {
    const EnemyMarker& m = def.enemies[i];
    const std::string path = root + ".enemies[" + std::to_string(i) + "]";
    auto kind = kinds.find(m.name);
    if (kind != kinds.end() && kind->second == EnemyKind::Fly) {
      for (size_t k = 0; k < m.points.size(); ++k)
        if (InsideBlock(def, m.points[k]))
          problems.Add(doc.file(), path + ".points[" + std::to_string(k) + "]", "the flight point lies inside a block");
      if (m.points.empty()) problems.Add(doc.file(), path + ".points", "a flying enemy needs its flight points");
      continue;
    }
    stand(path + ".at", m.at, "the enemy");
    for (size_t k = 0; k < m.points.size(); ++k)
      stand(path + ".points[" + std::to_string(k) + "]", m.points[k], "the patrol point");
  }
}

// Stage templates by name; problems of each file are recorded.
std::map<std::string, StageInfo> CheckStages(const std::filesystem::path& dir, const CameraView& camera,
                                             const std::map<std::string, EnemyKind>& kinds,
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
      if (stages.count(def.name)) root.Fail("name", "a second stage template named " + Quoted(def.name));
      // The elevators' zones stand inside the room.
      const float w = def.size.x / 2;
      for (auto [field, at] : {std::pair{"start", def.start}, std::pair{"end", def.end}})
        if (at.x - kElevatorHalfWidth < -w || at.x + kElevatorHalfWidth > w || at.y + kElevatorHeight > def.size.y)
          problems.Add(doc.file(), root.path() + "." + field, "the elevator's zone reaches outside the room");
      // The camera's clamp needs a room at least as tall as the view.
      const float view = 2 * camera.HalfHeight();
      if (def.size.y < view) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "the room is %.2f high, less than the camera's view of %.2f", def.size.y,
                      view);
        problems.Add(doc.file(), root.path() + ".size", buf);
      }
      CheckStanding(doc, def, kinds, problems);
      stages[def.name] = {doc.file(), def};
    });
  }
  return stages;
}

void CheckStageRef(const ContentNode& n, const std::map<std::string, StageInfo>& stages, ContentProblems& problems) {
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
        list[i].Fail(Quoted(name) + " is also stage " + std::to_string(at->second) + " of this level");
    });
}

// The picture of a level's place, shown on the level panel and the progress bar's strip.
void CheckLocationPicture(const std::filesystem::path& dir, const ContentNode& level, ContentProblems& problems) {
  problems.Check([&] {
    const std::string sprite = level.String("menuBackground", "");
    if (!HasArt(dir, sprite)) level.Fail("menuBackground", "no picture " + Quoted(sprite) + " in art/");
  });
}

// Every enemy template and every weapon stands in at least this many rooms, so each is met
// more than once on the way up; bosses come with the levels instead.
constexpr int kRoomsPerKind = 3;

void CheckKindsAcrossRooms(const std::filesystem::path& dir, const std::map<std::string, StageInfo>& stages,
                           const std::map<std::string, EnemyInfo>& enemies, ContentProblems& problems) {
  std::map<std::string, std::set<std::string>> enemyRooms, weaponRooms;
  for (const auto& [room, info] : stages)
    for (const EnemyMarker& m : info.def.enemies) {
      enemyRooms[m.name].insert(room);
      if (auto e = enemies.find(m.name); e != enemies.end()) weaponRooms[e->second.weapon].insert(room);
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
                     Quoted(weapon) + " is held in " + rooms(n) + "; every weapon is met in at least " +
                         std::to_string(kRoomsPerKind));
    }
  });
}

// Every line of the dialogue carries its English beside the Chinese shown in the game.
void CheckDialogueLanguages(const std::filesystem::path& dir, ContentProblems& problems) {
  problems.Check([&] {
    ContentDocument doc = ContentDocument::Load(dir / "resources" / "DialogueData.json");
    for (const ContentNode& entry : doc.Root().Array("StagesDialogueData"))
      for (const ContentNode& r : entry.Array("Replicas")) {
        if (r.String("Text", "").empty()) problems.Add(doc.file(), r.path() + ".Text", "the line has no Chinese text");
        if (r.String("English", "").empty())
          problems.Add(doc.file(), r.path() + ".English", "the line has no English text");
      }
  });
}

// Every boss has exactly one icon on the level progress bar, and every icon its picture.
void CheckBossIcons(const std::filesystem::path& dir, const std::map<std::string, std::string>& bosses,
                    ContentProblems& problems) {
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
        problems.Add(doc.file(), icon.path() + ".sprite", "no picture " + Quoted(sprite) + " in art/");
    }
    for (const auto& [boss, where] : bosses)
      if (!icons.count(boss) && engine::Templates::Has(boss))  // an unknown one is reported where named
        problems.Add(doc.file(), root.path() + ".bossIcons",
                     "the boss " + Quoted(boss) + " (" + where + ") has no icon");
  });
}

// The skins catalogue: what the loader insists on, every picture the panels show, and an
// unlock order the progress towards the next skin can count along.
void CheckSkins(const std::filesystem::path& dir, const std::vector<int>& levelStageCounts, int repeatStageCount,
                ContentProblems& problems) {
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
        std::vector<std::pair<std::string, std::string>> art{{"sprite", n.String("sprite", "skin_" + name)},
                                                              {"lockedSprite", n.String("lockedSprite", "skin_" + name + "_locked")}};
        if (hero) art.push_back({"icon", n.String("icon", "portrait_" + name)});
        for (const auto& [field, sprite] : art)
          if (!HasArt(dir, sprite))
            problems.Add(doc.file(), n.path() + "." + field, "no picture " + Quoted(sprite) + " in art/");
      }
    }
    bool defaultHero = false, defaultWeapon = false;
    for (const std::string& d : cat.defaultSkins) (isHero[d] ? defaultHero : defaultWeapon) = true;
    if (!defaultHero || !defaultWeapon)
      problems.Add(doc.file(), root.path() + ".defaultSkins", "the defaults need a hero skin and a weapon skin to wear");
    // The new-skin panel shows after the stages up to SkinStage2, so every stage number
    // that hands a skin out is one a level reaches: 1 .. SkinStage2, within the level.
    int shortest = repeatStageCount;
    for (int n : levelStageCounts) shortest = shortest > 0 ? std::min(shortest, n) : n;
    if (cat.SkinStage1 < 1) problems.Add(doc.file(), root.path() + ".skinStage1", "a stage number starts at 1");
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
        problems.Add(doc.file(), path + ".stage",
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
        problems.Add(doc.file(), path + ".skin", Quoted(e.skin) + " is a default skin, owned from the start");
    }
  });
}

}  // namespace

float CameraView::HalfHeight() const { return std::tan(fieldOfView * 0.5f * engine::kDeg2Rad) * std::fabs(distance); }

CameraView CameraView::Game() {
  const engine::Camera camera;
  const CameraControll follow;
  return {camera.fieldOfView, std::fabs(follow.distZ - follow.BiasCamera.z)};
}

std::vector<std::string> ValidateContent(const std::filesystem::path& dir, const CameraView& camera) {
  ContentProblems problems;
  // Rooms name enemies, and enemies name weapons: the catalogues come first.
  problems.Check([&] {
    namespace W = Game::Enemy::Weapon;
    W::RegisterWeaponTemplates(W::ParseWeaponCatalogue(ContentDocument::Load(dir / "weapons.json").Root()));
  });
  std::vector<std::string> enemyNames;
  problems.Check([&] { enemyNames = RegisterEnemyTemplates(dir / "enemies"); });
  const std::map<std::string, EnemyInfo> enemies = EnemyCatalogue(dir / "enemies");
  const std::map<std::string, StageInfo> stages = CheckStages(dir / "stages", camera, EnemyKinds(enemies), problems);
  CheckKindsAcrossRooms(dir, stages, enemies, problems);
  // The scenes' own reader asks the template registry for the rooms they name; rooms
  // that failed to load were reported above and are not stood in for.
  for (const auto& [name, info] : stages)
    if (!engine::Templates::Has(name)) engine::Templates::Register(name, [](engine::SceneObject&) {});
  problems.Check([&] { ParseExitArrow(ContentDocument::Load(dir / "exit_arrow.json").Root()); });
  // The files the game reads while it builds a scene, through the game's own readers.
  problems.Check([&] { PlayerSettings::FromContent(ContentDocument::Load(dir / "player.json").Root()); });
  problems.Check([&] { Game::UI::ParseChestRoomSettings(ContentDocument::Load(dir / "chest_room.json").Root()); });
  {
    const std::string file = (dir / "services.json").string();
    const Services::ConfigResult services = Services::LoadServicesConfig(file);
    if (!services.config)
      problems.Add(file, "$", services.error.rfind(file + ": ", 0) == 0 ? services.error.substr(file.size() + 2) : services.error);
  }
  problems.Check([&] {
    if (LoadColorSchemes(dir / "color_schemes.json").empty())
      ContentDocument::Load(dir / "color_schemes.json").Root().Fail("schemes", "no colour scheme");
  });
  // Every boss the scenes name, with where it is named; and the catalogue's own bosses.
  std::map<std::string, std::string> bosses;
  for (const std::string& name : enemyNames)
    if (name.rfind("Boss", 0) == 0) bosses.emplace(name, "enemies/");
  std::vector<int> levelStageCounts;
  int repeatStageCount = 0;
  int previousFighters = 0;

  std::optional<Narrative::DialogueData> dialogue;
  problems.Check([&] { dialogue = Narrative::ParseDialogueData(ContentDocument::Load(dir / "resources" / "DialogueData.json").Root()); });
  CheckTexts(dir, problems);
  problems.Check([&] {
    ContentDocument doc = ContentDocument::Load(dir / "difficulty.json");
    const std::vector<DifficultyConfig> configs = ParseDifficultyConfigs(doc.Root());
    if (configs.empty()) doc.Root().Fail("DifficultyConfigs", "no difficulty configuration");
    // A won stage moves one configuration up: each is at least as hard as the one before.
    for (size_t i = 1; i < configs.size(); ++i)
      if (configs[i].AttackSpeed < configs[i - 1].AttackSpeed ||
          configs[i].StartAttackDelay.x > configs[i - 1].StartAttackDelay.x)
        problems.Add(doc.file(), "$.DifficultyConfigs[" + std::to_string(i) + "]",
                     "easier than the configuration before it (they run from gentle to hard)");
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
        if (path.size() < 7 || path.substr(path.size() - 6) != ".scene") entry.Fail("a scene file ends in \".scene\"");
        const std::string name = SceneNameFromPath(path);
        ContentDocument scene = ContentDocument::Load(dir / path);
        if (i == 0) return;  // the start-up scene
        const ContentNode root = scene.Root();
        ParseLevelScene(root, name);  // every field the game reads, as the game reads it
        if (SceneLoad::IsRepeatScene(name)) {
          const std::vector<ContentNode> sets = root.Array("levelStages");
          if (sets.size() < 2) root.Fail("levelStages", "the repeat scene needs at least two stage sets");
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
              problems.Add(scene.file(), root.path() + ".levelStages", "no stage set draws " + Quoted(room));
          for (const ContentNode& set : sets) {
            const int n = static_cast<int>(set.Array("stages").size());
            repeatStageCount = repeatStageCount > 0 ? std::min(repeatStageCount, n) : n;
          }
          if (root.Array("bosses").size() < 2) root.Fail("bosses", "the repeat scene needs at least two bosses");
          for (const ContentNode& b : root.Array("bosses")) {
            CheckBossRef(b, problems);
            problems.Check([&] { bosses[b.AsString()] = name; });
          }
          return;
        }
        std::optional<Level> level = SceneLoad::ParseLevel(name);
        if (!level) entry.Fail("a level scene is named \"LVL$comment$N\" or holds \"REP\", not " + Quoted(name));
        if (level->NumerLevel != expectedLevel)
          entry.Fail("level " + std::to_string(level->NumerLevel) + " where level " + std::to_string(expectedLevel) +
                     " comes next in build order");
        ++expectedLevel;
        const std::vector<ContentNode> list = root.Child("stages").Elements();
        if (list.empty()) root.Fail("stages", "a level needs at least one stage");
        for (const ContentNode& s : list) CheckStageRef(s, stages, problems);
        CheckRoomsDiffer(list, problems);
        CheckLocationPicture(dir, root, problems);
        levelStageCounts.push_back(static_cast<int>(list.size()));
        // The climb gets harder by its content too: the fights of a level (every stage
        // after the boss's greeting) place at least as many enemies as the level before.
        int fighters = 0;
        for (size_t k = 1; k < list.size(); ++k)
          if (auto room = stages.find(list[k].AsString()); room != stages.end())
            fighters += static_cast<int>(room->second.def.enemies.size());
        if (fighters < previousFighters)
          problems.Add(scene.file(), root.path() + ".stages",
                       "level " + std::to_string(level->NumerLevel) + "'s fights place " + std::to_string(fighters) +
                           " enemies, fewer than the " + std::to_string(previousFighters) + " of the level before");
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
                           "level " + std::to_string(level->NumerLevel) + " has no dialogue for its " +
                               (stage == 0 ? "first" : "last") + " stage (stage " + std::to_string(stage + 1) +
                               " in DialogueData)");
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
