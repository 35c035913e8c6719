/*
 * Turns the build's scene names into a cached list of numbered levels and picks the scene to load
 * at start-up, after a finished level or on a developer's request. ParseLevel decides which names
 * count, and the look-ups and LevelPassed work on the list that GetListLevels keeps. The panel
 * classes read their typed text through ParseInteger before they change progress, stage or
 * difficulty.
 */
#include "src/game/scene_load.h"

#include <cctype>
#include <charconv>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"

#include "src/game/base_level.h"
#include "src/game/game_events.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/stage/difficulty.h"
#include "src/stage/stage.h"

using namespace engine;

namespace {
struct LevelCache {
  const World* world = nullptr;
  // No real count is -1, so the first call builds the list even when there is no world and `world`
  // already matches as null.
  int buildCount = -1;
  std::vector<Level> levels;
};
LevelCache& Cache() {
  static LevelCache cache;
  return cache;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<int> ParseInteger(std::string_view text) {
  // The cast matters: std::isspace is undefined for negative char values.
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // std::from_chars accepts a minus but no plus, so the plus is dropped here. " +7 " gives 7; "7a"
  // leaves a rest and gives none.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string SceneLoad::GetNameSceneFromPath(std::string_view path) {
  // Drops the last six characters, whatever they are, and then the folders. A shorter path gives
  // an empty name.
  std::string_view name = path.size() >= 6 ? path.substr(0, path.size() - 6) : std::string_view{};
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return std::string(name);
}

std::optional<Level> SceneLoad::ParseLevel(std::string_view name) {
  if (name.substr(0, 3) != "LVL") return std::nullopt;
  size_t open = name.find('$', 3);
  if (open == std::string_view::npos) return std::nullopt;
  size_t close = name.find('$', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  // Other characters may stand between the closing "$" and the number: "LVL$ice$_12" gives
  // positions 3 and 7 and level 12. A name without a digit there is quietly no level, but one with
  // text after the digits, or a number too large for int, is logged as an error.
  size_t digit = close + 1;
  while (digit < name.size() && !IsDigit(name[digit])) ++digit;
  if (digit == name.size()) return std::nullopt;
  std::string_view number = name.substr(digit);
  int value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size()) {
    Log::Error("scene '", name, "' looks like a level but does not end with its number");
    return std::nullopt;
  }
  return Level{.StartIndexComent = static_cast<int>(open),
               .EndIndexComent = static_cast<int>(close),
               .FullName = std::string(name),
               .NumerLevel = value};
}

const std::vector<Level>& SceneLoad::GetListLevels() {
  LevelCache& c = Cache();
  const World* w = World::HasCurrent() ? &World::Current() : nullptr;
  // One list per run; a new runtime (a relaunch) builds its own.
  int count = w ? w->sceneCountInBuildSettings() : 0;
  if (c.world == w && c.buildCount == count) return c.levels;
  c = LevelCache{.world = w, .buildCount = count};
  for (int i = 0; i < count; ++i)
    if (auto level = ParseLevel(w->SceneNameByBuildIndex(i))) c.levels.push_back(*level);
  return c.levels;
}

std::optional<Level> SceneLoad::GetCurrentLevel() {
  if (!World::HasCurrent()) return std::nullopt;
  const std::string& active = World::Current().activeScene().name();
  for (const Level& l : GetListLevels())
    if (l.FullName == active) return l;
  return std::nullopt;
}

std::optional<Level> SceneLoad::FindLevel(int number) {
  for (const Level& l : GetListLevels())
    if (l.NumerLevel == number) return l;
  return std::nullopt;
}

void SceneLoad::LoadLevel(const Level& level) {
  World& w = World::Current();
  // Asking for the scene that is already active does nothing, so this cannot restart a level.
  if (w.activeScene().name() != level.FullName) w.LoadScene(level.FullName);
}

void SceneLoad::LoadRepeatLevel() {
  World& w = World::Current();
  for (int i = 0; i < w.sceneCountInBuildSettings(); ++i) {
    if (IsRepeatScene(w.SceneNameByBuildIndex(i))) {
      w.LoadScene(i);
      return;
    }
  }
  Log::Error("the build has no repeat-level scene (a name containing \"REP\")");
}

void SceneLoad::LevelPassed() {
  const std::vector<Level>& levels = GetListLevels();
  std::optional<Level> current = GetCurrentLevel();
  // The last level is recognised by its number being equal to the list's length, which relies on
  // numbers running from 1 without gaps. In the repeat scene there is no current level, so the
  // repeat level is loaded again.
  if (current && current->NumerLevel != static_cast<int>(levels.size())) {
    for (const Level& l : levels) {
      // Takes the first larger number in build order, so level 5 leads to 6 only if 6 comes before
      // the other higher levels.
      if (l.NumerLevel > current->NumerLevel) {
        LoadLevel(l);
        return;
      }
    }
    // Reached when no number is larger, yet the current one differs from the list's length, such
    // as level 14 as the highest of 12 scenes.
    if (auto first = FindLevel(1)) LoadLevel(*first);
    return;
  }
  LoadRepeatLevel();
}

void MenuControll::OnCreate() {
  int level = 1, stage = 0;
  StaticGameObserver::LoadStartProgress(level, stage);
  const std::vector<Level>& levels = SceneLoad::GetListLevels();
  if (level > static_cast<int>(levels.size())) {
    SceneLoad::LoadRepeatLevel();
    return;
  }
  // The saved level serves as a position, level 3 taking entry 2, so the build order must follow
  // the numbers and the saved level must be at least 1.
  SceneLoad::LoadLevel(levels[static_cast<size_t>(level - 1)]);
}

void ChangedLevel::Start() {
  if (goLevel) goLevel->onClick.Add(this, &ChangedLevel::ChangeLevel);
  if (goStage) goStage->onClick.Add(this, &ChangedLevel::ChangeStage);
}

void ChangedLevel::ChangeLevel() {
  std::optional<int> level = ParseInteger(levelInput);
  // Levels count from 1; anything below would be saved as a damaged progress.
  if (!level || *level < 1) return;
  // Progress is saved before the scene is looked up, so a number without a scene loads nothing now
  // but still counts at the next start. Above the list's length, it then leads to the repeat
  // level.
  StaticGameObserver::SaveProgress(*level, 0);
  if (std::optional<Level> target = SceneLoad::FindLevel(*level)) {
    SceneLoad::LoadLevel(*target);
    Pause::OffPause();
  }
}

void ChangedLevel::ChangeStage() {
  std::optional<int> stage = ParseInteger(stageInput);
  GameHandler* gh = GameHandler::Singleton().Get();
  BaseLevel* level = gh ? gh->Level() : nullptr;
  if (!stage || !level) return;
  // A stage the level does not have would leave the room empty.
  if (*stage < 0 || *stage >= static_cast<int>(level->GetStages().size())) return;
  level->UnloadStage(level->CurrentStage.Get());
  level->LoadStage(*stage);
  level->CurrStageNumber = *stage;
}

void ChangedLevel::SkipLevel() {
  GameHandler* gh = GameHandler::Singleton().Get();
  BaseLevel* level = gh ? gh->Level() : nullptr;
  if (!level) return;
  // StageFinish works from CurrStageNumber, so it must be set first. In LevelRepeat, 8 ends the
  // run for sets of up to nine stages.
  level->CurrStageNumber = 8;
  level->StageFinish(true);
}

void ChangeDifficulty::Start() {
  if (set) set->onClick.Add(this, &ChangeDifficulty::Change);
}

void ChangeDifficulty::Change() {
  std::optional<int> n = ParseInteger(difficultyInputField);
  if (!n) return;
  // A typed 3 selects index 2; without a repository the input has no effect.
  if (DifficultyRepository* d = DifficultyRepository::Instance().Get())
    d->SetCurrentDifficultyConfig(*n - 1);
}
