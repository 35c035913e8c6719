#pragma once
// The numbered level scenes, found by name in the build list ("LVL$comment$N"), the
// repeat-level scene (its name contains "REP") and the choice of the scene to load.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"

namespace engine::ui {
class Button;
}

// One numbered level scene.
struct Level {
  int StartIndexComent = 0;  // position of the opening "$"
  int EndIndexComent = 0;    // position of the closing "$"
  std::string FullName;      // the scene's name
  int NumerLevel = 0;
};

class SceneLoad {
 public:
  // The numbered level scenes in build order, built on first use in a run.
  static const std::vector<Level>& GetListLevels();
  // The record of the active scene; none outside a numbered level.
  static std::optional<Level> GetCurrentLevel();
  static void LoadLevel(const Level& level);
  static void LoadRepeatLevel();
  // The scene after the current level: the next numbered level, or the repeat level after
  // the last one and after every repeat run.
  static void LevelPassed();

  static std::string GetNameSceneFromPath(std::string_view path);
  // A level record for a scene name; none when the name is not a level's.
  static std::optional<Level> ParseLevel(std::string_view sceneName);
  // A numbered level with this number, or none.
  static std::optional<Level> FindLevel(int number);
  static bool IsRepeatScene(std::string_view sceneName) {
    return sceneName.find("REP") != std::string_view::npos;
  }
};

// The start-up scene's object: sends the player to the saved level's scene.
class MenuControll : public engine::Component {
 public:
  void OnCreate() override;
};

// Developer panel: jump to a level or a stage.
class ChangedLevel : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> goLevel;
  engine::Ref<engine::ui::Button> goStage;
  // The text of the panel's two inputs.
  std::string levelInput;
  std::string stageInput;

  void ChangeLevel();
  void ChangeStage();
  void SkipLevel();

  void Start() override;
};

// Developer field: sets the difficulty by its shown (1-based) number.
class ChangeDifficulty : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> set;
  // The text of the panel's input.
  std::string difficultyInputField;
  void Change();

  void Start() override;
};

// A whole decimal integer, allowing surrounding blanks and a sign; none otherwise.
std::optional<int> ParseInteger(std::string_view text);
