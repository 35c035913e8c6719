#pragma once
// The level controller of the numbered level scenes, whose stages are fixed in the scene.

#include "src/game/base_level.h"

class LevelControll : public BaseLevel {
 public:
  // Starts playing at the saved stage, or moves to the scene the saved progress names.
  void StartGame() override;
  // The number of the current level scene.
  int GetNumLevel() const override;

 protected:
  void CallLoadStage() override;
};
