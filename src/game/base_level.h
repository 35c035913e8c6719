#pragma once
// The level controller: owns the level's stage templates in play order, places a copy of
// the current stage and takes it away again, counts the stages, saves progress after each
// finished stage and tells its subscribers when a stage or the whole level is complete.
// It also places the level's boss on the last stage, starts the enemies (or the boss
// arrival) when a stage begins, keeps the list of the last bosses and builds the stage
// icons of the level panel.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/scene/component.h"
#include "engine/scene/templates.h"

#include "src/game/level_context.h"
#include "src/stage/stage_context.h"

class Player;
class Stage;
namespace engine::ui {
class Canvas;
}
namespace Narrative {
class Dialogue;
}

// One level's look and stages, authored with the game's data; the repeat level and the
// level progress bar keep lists of them.
struct LevelParams {
  std::string LevelMenuBackground;
  engine::Color LevelMenuColor;
  engine::Color FogColor;
  std::string StageColorScheme;
  std::vector<engine::Template> Stages;
};

class BaseLevel : public engine::Component, public LevelView {
 public:
  static constexpr int StageCountOnLevel = 8;
  static constexpr const char* PrevLevelBossesKey = "PrevLvlBosses";
  static constexpr const char* PrevStageLevelIdxKey = "PrevStageLevelIdx";
  static constexpr const char* StarBlinkName = "StarBlink";
  static constexpr const char* StarBlinkColorScheme = "Japan3ColorScheme";

  // Scene data.
  float BossAttackSpeed = 0;  // > 0 overrides the boss's attack speed
  engine::Ref<Player> player;
  engine::Template bossTemplate;
  std::vector<engine::Template> stages;
  std::string LevelMenuBackground;
  engine::Color LevelMenuColor;

  // The exchange being shown by the boss arrival, or none; the dialogue's skip controls
  // reach it here.
  engine::Ref<Narrative::Dialogue> CurrentDialogue;

  // Persisted index of the previous level's stage set; every write is saved at once.
  static int PrevStageLevelIdx();
  static void SetPrevStageLevelIdx(int value);

  virtual const std::vector<engine::Template>& GetStages() const { return stages; }
  virtual void RestartStage();
  virtual void LoadNextStage(float delay);
  virtual void StartGame() {}
  int GetNumLevel() const override { return 0; }
  virtual void StageFinish(bool skip);

  void LoadStage(int num);
  void UnloadStage(Stage* stage);
  void RestartLevel();
  // Places a boss copy; without `rot` it keeps its template's rotation.
  engine::Ref<engine::SceneObject> SpawnBoss(const engine::Template& boss, const engine::Vec3& pos,
                                             std::optional<engine::Quat> rot);
  std::vector<StageIconParams> GetStageIconParams() const;
  void UpdatePrevLevelBosses();
  static std::vector<std::string> GetPrevLevelBosses();
  // Index of the stage dialogue for this level and stage, or -1: levels beyond the number
  // of dialogue sets reuse the sets of the first levels in turn.
  int ChooseStageDialogue() const;
  bool BossArrivalTakesOver() const override;

  // The level's ninja, or the game handler's.
  ::Player* ThePlayer() const;

  void OnCreate() override;
  void Update() override;

 protected:
  virtual void CallLoadStage() {}
  virtual void CallUnloadStage() {}

 private:
  engine::Routine LoadNextStageProcess(float delay);
  engine::Routine StartAttackProcess();
};
