/*
 * Carries a level from stage to stage: StageFinish advances CurrStageNumber and saves progress,
 * then LoadNextStage waits, removes the old copy and has LoadStage place the new one.
 * CurrStageNumber and CurrentStage are the shared state; the reference changes only once a copy
 * with a Stage on it exists. LoadStage does not remove the previous copy, so the restart methods
 * and the next-stage routine call UnloadStage first. Finishing the last stage saves the next level
 * at stage 0 and raises LevelComplete instead of StageComplete.
 */
#include "src/game/base_level.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/enemy_displays.h"
#include "src/game/game_events.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/presentation/mirror_flip_camera.h"
#include "src/presentation/stage_color_scheme.h"
#include "src/stage/difficulty.h"
#include "src/stage/stage.h"

using namespace engine;

namespace {
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  // Without this an empty string would yield one empty entry instead of none.
  if (s.empty()) return out;
  size_t from = 0;
  for (size_t at; (at = s.find(',', from)) != std::string::npos; from = at + 1)
    out.push_back(s.substr(from, at - from));
  out.push_back(s.substr(from));
  return out;
}
}  // namespace

int BaseLevel::PrevStageLevelIdx() { return Prefs::GetInt(PrevStageLevelIdxKey, 0); }

void BaseLevel::SetPrevStageLevelIdx(int value) {
  Prefs::SetInt(PrevStageLevelIdxKey, value);
  Prefs::Save();
}

::Player* BaseLevel::ThePlayer() const {
  if (::Player* p = player.Get()) return p;
  GameHandler* gh = GameHandler::Singleton().Get();
  return gh ? gh->Player.Get() : nullptr;
}

void BaseLevel::OnCreate() {
  ::Player* p = ThePlayer();
  // Health 0 means the game was left while the player was dead: the level starts over.
  if (p && p->Health() == 0) {
    CurrStageNumber = 0;
    StaticGameObserver::SaveProgress(GetNumLevel(), 0);
  }
  int level = 1, stage = 0;
  // Read after the reset above has been saved, so a level that starts over also gets full health
  // below.
  StaticGameObserver::LoadStartProgress(level, stage);
  if (stage == 0 && p) p->SetHealth(p->MaxHealth);
}

void BaseLevel::Update() {
  if (Input::GetKeyDown(Key::D)) {
    CurrStageNumber = 8;
    StageFinish(true);
  }
}

void BaseLevel::LoadStage(int num) {
  const auto& all = GetStages();
  if (num < 0 || num >= static_cast<int>(all.size())) {
    Log::Error("level ", GetNumLevel(), ": no stage ", num, " (the level has ", all.size(), ")");
    return;
  }
  LevelContext& h = LevelContext::Of();
  ::Player* p = ThePlayer();
  if (p) {
    p->PickHP = 0;
    p->LoseCountHP = 0;
  }
  h.stores->DestroyChestItems();
  // The first stage of every even-numbered level is shown mirrored left to right.
  MirrorFlipCamera::SetFlipHorizontal(CurrStageNumber == 0 && GetNumLevel() % 2 == 0);
  if (!Load.Empty()) Load();

  const Template& tmpl = all[static_cast<size_t>(num)];
  SceneObject* copy = tmpl.Instantiate(Vec3(0), Identity());
  Stage* stage = copy ? copy->GetComponent<Stage>() : nullptr;
  // The root must carry the Stage. A copy without one is destroyed at once so it does not linger
  // in the scene, and CurrentStage keeps its old value.
  if (!stage) {
    Log::Error("stage template '", tmpl.name, "' has no Stage on its root");
    if (copy) Destroy(copy);
    return;
  }
  CurrentStage = stage;
  if (StageColorScheme != StarBlinkColorScheme)
    if (SceneObject* star = copy->Find(StarBlinkName)) star->SetActive(false);

  // Slow motion may still be running from the previous stage, so each load returns to normal speed
  // and a fixed step of 0.02.
  PlayerContext::Of().slowMotion->UnpauseTimeControl();
  Time::SetTimeScale(1);
  Time::SetFixedDeltaTime(0.02f);

  DifficultyRepository* diff = DifficultyRepository::Instance().Get();
  h.levelInfo->SetCurrLvlAndStageText(GetNumLevel(), num + 1);
  h.levelInfo->SetCurrConfigText((diff ? diff->CurrentDifficultyConfig() : 0) + 1);
  StageColorSchemes::ApplyTo(*stage, StageColorScheme);

  int entry = ChooseStageDialogue();
  if (entry >= 0)
    h.dialogues->StartBossArrival(*this, entry);
  else
    StartRoutine(StartAttackProcess());

  // Only the last stage gets the fighting boss. It becomes a child of the stage copy, so unloading
  // the stage takes the boss with it, and it is in place before InitStage runs.
  if (num == static_cast<int>(all.size()) - 1) {
    Vec3 at = stage->BossPlace ? stage->BossPlace->transform().position() : Vec3(0);
    Boss = SpawnBoss(bossTemplate, at, std::nullopt);
    if (SceneObject* b = Boss.Get()) b->SetParent(copy);
  }

  stage->InitStage(p);
  CallLoadStage();
  TimerStage::StartRecord();
}

int BaseLevel::ChooseStageDialogue() const {
  LevelContext& h = LevelContext::Of();
  int n = h.dialogues->StageDialogueCount();
  // Wraps the level number into 1..half. With 10 dialogues half is 5: level 3 stays 3, level 7
  // becomes 2, and level 5 leaves remainder 0, which is turned into 5. With fewer than two
  // dialogues half is 0, and the level number is used as it is to avoid a modulo by zero.
  int half = n / 2;
  int r = half == 0 ? GetNumLevel() : GetNumLevel() % half;
  int m = r == 0 ? half : r;
  if (!h.dialogues.IsBound()) return -1;
  return h.dialogues->FindStageDialogue(m, CurrStageNumber + 1);
}

bool BaseLevel::BossArrivalTakesOver() const {
  return LevelContext::Of().dialogues.IsBound() && ChooseStageDialogue() >= 0;
}

Routine BaseLevel::StartAttackProcess() {
  // The wait lets LoadStage finish first, including the boss and InitStage, before the enemies are
  // told to attack.
  co_await Seconds{0.5f};
  StageContext::Of().enemies->StartAttackAll();
}

Ref<SceneObject> BaseLevel::SpawnBoss(const Template& boss, const Vec3& pos,
                                      std::optional<Quat> rot) {
  SceneObject* copy = boss.Instantiate();
  if (!copy) {
    Log::Error("level ", GetNumLevel(), ": boss template '", boss.name, "' cannot be placed");
    return nullptr;
  }
  copy->transform().SetPosition(pos);
  if (rot) copy->transform().SetRotation(*rot);
  StageContext::Of().enemies->PrepareBoss(*copy, BossAttackSpeed);
  if (Game::UI::BossUI* bar = Game::UI::BossUI::Instance()) {
    bar->SetActive(false);
    bar->BossOf(copy);
  }
  return copy;
}

void BaseLevel::UnloadStage(Stage* stage) {
  // Null is accepted, so the restart methods work even when no stage is placed.
  if (!stage) return;
  stage->DisableStage();
  Destroy(&stage->gameObject());
  CallUnloadStage();
}

void BaseLevel::RestartStage() {
  UnloadStage(CurrentStage.Get());
  // The player respawns between the two steps: the old stage is already disabled and the new one,
  // which receives the player in InitStage, is not yet placed.
  if (::Player* p = ThePlayer()) p->Respawn();
  LoadStage(CurrStageNumber);
}

void BaseLevel::RestartLevel() {
  UnloadStage(CurrentStage.Get());
  LoadStage(0);
}

void BaseLevel::LoadNextStage(float delay) { StartRoutine(LoadNextStageProcess(delay)); }

Routine BaseLevel::LoadNextStageProcess(float delay) {
  // The delay runs first and then any pause is waited out. The stage and its number are read only
  // after both waits, so changes made meanwhile are honoured.
  co_await Seconds{delay};
  while (Pause::IsPause()) co_await NextFrame{};
  if (Stage* s = CurrentStage.Get()) UnloadStage(s);
  LoadStage(CurrStageNumber);
}

void BaseLevel::StageFinish(bool skip) {
  int k = CurrStageNumber;
  int n = static_cast<int>(GetStages().size());
  // Advanced before the subscribers run, so a load they start picks up the new number. After the
  // last stage it equals the stage count, which LoadStage rejects as out of range.
  CurrStageNumber = k + 1;
  // Progress is saved before any subscriber runs: a finished stage stays finished even if
  // the game is closed during the completion pause.
  if (k < n - 1) {
    StaticGameObserver::SaveProgress(GetNumLevel(), k + 1);
    if (!StageComplete.Empty()) StageComplete(skip);
    return;
  }
  UpdatePrevLevelBosses();
  SetPrevStageLevelIdx(std::clamp(GetNumLevel() - 1, 0, std::max(0, n - 1)));
  StaticGameObserver::SaveProgress(GetNumLevel() + 1, 0);
  if (!LevelComplete.Empty()) LevelComplete(skip);
}

void BaseLevel::UpdatePrevLevelBosses() {
  std::vector<std::string> list = Split(Prefs::GetString(PrevLevelBossesKey));
  // Keeps the three latest names, oldest first: A,B,C followed by D becomes B,C,D, while a shorter
  // list just grows.
  if (list.size() > 2) {
    list[0] = list[1];
    list[1] = list[2];
    list[2] = bossTemplate.name;
  } else {
    list.push_back(bossTemplate.name);
  }
  std::string joined;
  for (const auto& s : list) joined += s + ",";
  // Drops the trailing comma, which Split would otherwise read back as an extra empty name.
  if (!joined.empty()) joined.pop_back();
  Prefs::SetString(PrevLevelBossesKey, joined);
  Prefs::Save();
}

std::vector<std::string> BaseLevel::GetPrevLevelBosses() {
  return Split(Prefs::GetString(PrevLevelBossesKey));
}

std::vector<StageIconParams> BaseLevel::GetStageIconParams() const {
  int n = static_cast<int>(GetStages().size());
  std::vector<StageIconParams> out;
  // The first stage has no icon, so eight stages give seven icons, for 0-based stages 1 to 7, with
  // the boss on 7. While CurrStageNumber is 3, icons 1 and 2 are completed and 3 is current. The
  // skin query takes the 1-based number, hence i + 2.
  for (int i = 0; i + 1 < n; ++i) {
    int stage = i + 1;
    out.push_back({.Bonus = false,
                   .Boss = stage == n - 1,
                   .Completed = stage < CurrStageNumber,
                   .Current = stage == CurrStageNumber,
                   .Skin = LevelContext::Of().stores->HasSkinForOpen(GetNumLevel(), i + 2)});
  }
  return out;
}
