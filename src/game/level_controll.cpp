/*
 * Settles which scene the saved progress belongs to before any stage is loaded: a mismatch hands
 * over to SceneLoad and returns, a match loads the saved stage and fills the level panel.
 */
#include "src/game/level_controll.h"

#include "src/game/game_file.h"
#include "src/game/level_context.h"
#include "src/game/scene_load.h"
#include "src/player/player.h"
#include "src/stage/stage.h"

int LevelControll::GetNumLevel() const {
  std::optional<Level> current = SceneLoad::GetCurrentLevel();
  return current ? current->NumerLevel : 0;
}

void LevelControll::StartGame() {
  int level = 1, stage = 0;
  StaticGameObserver::LoadStartProgress(level, stage);
  const std::vector<Level>& levels = SceneLoad::GetListLevels();
  // With 12 numbered scenes, a saved level of 13 means they are all done.
  if (level > static_cast<int>(levels.size())) {
    SceneLoad::LoadRepeatLevel();
    return;
  }
  if (level != GetNumLevel()) {
    // A saved level that matches no scene leaves the player in this one.
    if (std::optional<Level> target = SceneLoad::FindLevel(level)) {
      SceneLoad::LoadLevel(*target);
      return;
    }
  }
  // The scene's own number is shown, because `level` may still hold a saved number that matches no
  // scene.
  LevelContext::Of().levelInfo->SetNameLevel(GetNumLevel());
  CurrStageNumber = stage;
  LoadStage(stage);
  LevelContext::Of().levelInfo->SetParamsLevelIcon(GetStageIconParams());
}

void LevelControll::CallLoadStage() {
  if (Stage* s = CurrentStage.Get())
    s->StageComplete.Add(static_cast<BaseLevel*>(this), &BaseLevel::StageFinish);
  if (::Player* p = ThePlayer()) p->Respawn();
}
