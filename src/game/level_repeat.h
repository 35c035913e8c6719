#pragma once
// The controller of the endless repeat level, played once every numbered level is done. It
// owns no fixed stages: each run draws one of its level looks with their stage sets and one
// of its bosses, never the same as in the run before, and keeps counting level numbers up
// from the saved progress.

#include <random>
#include <vector>

#include "src/game/base_level.h"

class LevelRepeat : public BaseLevel {
 public:
  static constexpr const char* StageLevelIdxKey = "StageLevelIdx";
  static constexpr const char* BossIdxKey = "BossIdx";

  // The level number of this run.
  int level = 1;
  // Scene data: the looks and stage sets to choose from, and the bosses.
  std::vector<LevelParams> levelStages;
  std::vector<engine::Template> bosses;

  // Persisted choices of the current run; every write is saved at once.
  static int StageLevelIdx();
  static void SetStageLevelIdx(int value);
  static int BossIdx();
  static void SetBossIdx(int value);

  // A value drawn uniformly from [start, end] without the values of `exclude` (ascending,
  // inside the range). With nothing left to choose, `start`.
  static int GetRandomWithExclusion(std::mt19937_64& random, int start, int end,
                                    const std::vector<int>& exclude);

  // The run's look: colour scheme, menu picture and colour, and boss template.
  void LoadLook();

  const std::vector<engine::Template>& GetStages() const override;
  void RestartStage() override;
  void StartGame() override;
  int GetNumLevel() const override { return level; }
  void StageFinish(bool skip) override;

  void OnCreate() override;

 protected:
  void CallLoadStage() override;
  void CallUnloadStage() override {}

 private:
  // The stored stage-set index, kept inside the list if the content has shrunk since.
  int StageSet() const;
  std::mt19937_64 random;
};
