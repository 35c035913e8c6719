/*
 * Runs the repeat level from two persisted indices, one for the stage set with its look and one
 * for the boss. OnCreate draws them when none are stored, LoadLook copies the chosen entries into
 * the level's fields, and StageFinish redraws both after the last stage. The indices are wrapped
 * to the present list lengths before they pick an entry.
 */
#include "src/game/level_repeat.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/settings_store.h"
#include "engine/render/render_settings.h"

#include "src/game/game_file.h"
#include "src/game/level_context.h"
#include "src/player/player.h"
#include "src/stage/stage.h"

using namespace engine;

namespace {
// Brings a stored index into the list. In C++ the remainder of a negative number is not positive,
// hence the added n: with 5 entries, -1 gives 4 and 7 gives 2. An empty list gives 0, so callers
// test for emptiness before indexing.
int Wrap(int index, size_t count) {
  if (count == 0) return 0;
  int n = static_cast<int>(count);
  return ((index % n) + n) % n;
}
}  // namespace

int LevelRepeat::StageLevelIdx() { return Prefs::GetInt(StageLevelIdxKey, 0); }
void LevelRepeat::SetStageLevelIdx(int value) {
  Prefs::SetInt(StageLevelIdxKey, value);
  Prefs::Save();
}
int LevelRepeat::BossIdx() { return Prefs::GetInt(BossIdxKey, 0); }
void LevelRepeat::SetBossIdx(int value) {
  Prefs::SetInt(BossIdxKey, value);
  Prefs::Save();
}

int LevelRepeat::GetRandomWithExclusion(std::mt19937_64& random, int start, int end,
                                        const std::vector<int>& exclude) {
  // Draws from a range shortened by the excluded values, then steps over each one at or below the
  // result. For 0 to 4 without 2, v is drawn from 0 to 3; 2 becomes 3 and 3 becomes 4. The
  // exclusions must ascend because each is compared with the already shifted v.
  int span = end - start - static_cast<int>(exclude.size());
  // A list of one entry arrives as 0, 0, {0}: span is -1 and 0 comes back although it is excluded.
  if (span < 0) return start;
  int v = start + std::uniform_int_distribution<int>(0, span)(random);
  for (int ex : exclude)
    if (ex <= v) ++v;
  return v;
}

void LevelRepeat::OnCreate() {
  int savedStage = 0;
  StaticGameObserver::LoadStartProgress(level, savedStage);
  BaseLevel::OnCreate();
  // The global generator is seeded from the clock in the game and from the seed in
  // headless runs, so repeat runs can be replayed.
  random.seed(Random::engine()());
  if (levelStages.empty() || bosses.empty()) {
    Log::Error("repeat level: it needs level looks and bosses to choose from (it has ",
               levelStages.size(), " and ", bosses.size(), ")");
  }
  if (!Prefs::HasKey(StageLevelIdxKey)) {
    // The first draw leaves out the last entry: with 4 looks it picks from 0 to 2.
    int last = static_cast<int>(levelStages.size()) - 1;
    SetStageLevelIdx(GetRandomWithExclusion(random, 0, last, {last}));
  }
  if (!Prefs::HasKey(BossIdxKey)) {
    int last = static_cast<int>(bosses.size()) - 1;
    SetBossIdx(GetRandomWithExclusion(random, 0, last, {last}));
  }
  LoadLook();
}

int LevelRepeat::StageSet() const { return Wrap(StageLevelIdx(), levelStages.size()); }

void LevelRepeat::LoadLook() {
  if (!levelStages.empty()) {
    const LevelParams& p = levelStages[static_cast<size_t>(StageSet())];
    StageColorScheme = p.StageColorScheme;
    LevelMenuBackground = p.LevelMenuBackground;
    LevelMenuColor = p.LevelMenuColor;
  }
  if (!bosses.empty()) bossTemplate = bosses[static_cast<size_t>(Wrap(BossIdx(), bosses.size()))];
}

const std::vector<Template>& LevelRepeat::GetStages() const {
  // The method returns a reference, so the empty answer needs storage that outlives the call.
  static const std::vector<Template> none;
  return levelStages.empty() ? none : levelStages[static_cast<size_t>(StageSet())].Stages;
}

void LevelRepeat::StartGame() {
  int stage = 0;
  StaticGameObserver::LoadStartProgress(level, stage);
  CurrStageNumber = stage;
  LoadStage(stage);
  LevelContext::Of().levelInfo->SetNameLevel(level);
  LevelContext::Of().levelInfo->SetParamsLevelIcon(GetStageIconParams());
}

void LevelRepeat::CallLoadStage() {
  if (!levelStages.empty())
    RenderSettings::SetFogColor(levelStages[static_cast<size_t>(StageSet())].FogColor);
  if (Stage* s = CurrentStage.Get())
    s->StageComplete.Add(static_cast<BaseLevel*>(this), &BaseLevel::StageFinish);
  if (::Player* p = ThePlayer()) p->Respawn();
}

void LevelRepeat::RestartStage() {
  UnloadStage(CurrentStage.Get());
  if (::Player* p = ThePlayer()) p->Respawn();
  LoadStage(CurrStageNumber);
}

void LevelRepeat::StageFinish(bool skip) {
  int k = CurrStageNumber;
  int n = static_cast<int>(GetStages().size());
  CurrStageNumber = k + 1;
  // k is the stage just finished. With 5 stages, k = 3 saves stage 4 and reports StageComplete,
  // while k = 4 falls through to the end of the run.
  if (k < n - 1) {
    StaticGameObserver::SaveProgress(level, k + 1);
    if (!StageComplete.Empty()) StageComplete(skip);
    return;
  }
  UpdatePrevLevelBosses();
  // This has to read the index before the redraw below overwrites it.
  SetPrevStageLevelIdx(StageLevelIdx());
  // The next run never repeats this run's stage set or boss.
  SetStageLevelIdx(
      GetRandomWithExclusion(random, 0, static_cast<int>(levelStages.size()) - 1, {StageSet()}));
  SetBossIdx(GetRandomWithExclusion(random, 0, static_cast<int>(bosses.size()) - 1,
                                    {Wrap(BossIdx(), bosses.size())}));
  // From here the look and GetStages belong to the next run, while `level` still holds the
  // finished run's number when LevelComplete is raised.
  LoadLook();
  StaticGameObserver::SaveProgress(level + 1, 0);
  if (!LevelComplete.Empty()) LevelComplete(skip);
}
