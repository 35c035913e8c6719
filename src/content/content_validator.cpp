#include "src/content/content_validator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "engine/platform/content.h"
#include "engine/render/camera.h"
#include "src/content/enemy_template.h"
#include "src/content/level_scene.h"
#include "src/content/stage_template.h"
#include "src/enemies/enemy/weapon_templates.h"
#include "src/game/difficulty.h"
#include "src/game/scene_load.h"
#include "src/narrative/dialogue_data.h"
#include "src/presentation/camera_controll.h"

namespace content {

using engine::ContentDocument;
using engine::ContentNode;
using engine::ContentProblems;

namespace {

// The elevator's frame stands on its point, this wide and this tall.
constexpr float kElevatorHalfWidth = 1.3f;
constexpr float kElevatorHeight = 2.8f;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

struct StageInfo {
  std::string file;
  StageDef def;
};

// Stage templates by name; problems of each file are recorded.
std::map<std::string, StageInfo> CheckStages(const std::filesystem::path& dir, const CameraView& camera,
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
  problems.Check([&] { RegisterEnemyTemplates(dir / "enemies"); });
  const std::map<std::string, StageInfo> stages = CheckStages(dir / "stages", camera, problems);

  std::optional<Narrative::DialogueData> dialogue;
  problems.Check([&] { dialogue = Narrative::ParseDialogueData(ContentDocument::Load(dir / "resources" / "DialogueData.json").Root()); });
  problems.Check([&] {
    ContentDocument doc = ContentDocument::Load(dir / "difficulty.json");
    if (ParseDifficultyConfigs(doc.Root()).empty()) doc.Root().Fail("DifficultyConfigs", "no difficulty configuration");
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
        if (SceneLoad::IsRepeatScene(name)) {
          const std::vector<ContentNode> sets = root.Array("levelStages");
          if (sets.size() < 2) root.Fail("levelStages", "the repeat scene needs at least two stage sets");
          for (const ContentNode& set : sets)
            for (const ContentNode& s : set.Array("Stages")) CheckStageRef(s, stages, problems);
          if (root.Array("bosses").size() < 2) root.Fail("bosses", "the repeat scene needs at least two bosses");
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
  return problems.lines();
}

}  // namespace content
