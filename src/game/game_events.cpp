#include "src/game/game_events.h"

#include "engine/core/time.h"
#include "engine/platform/runtime.h"
#include "src/game/base_level.h"
#include "src/game/flow_hooks.h"
#include "src/game/game_handler.h"
#include "src/player/player.h"

using namespace engine;

namespace {
constexpr int64_t kEventMilliseconds = 2000;

BaseLevel* CurrentLevel() {
  GameHandler* gh = GameHandler::Singleton().Get();
  return gh ? gh->Level() : nullptr;
}

void NormalTime() {
  Time::SetTimeScale(1);
  Time::SetFixedDeltaTime(0.02f);
}

void RefreshIconsAndHideBossBar() {
  LevelFlowHooks& h = FlowHooks();
  if (BaseLevel* level = CurrentLevel()) h.levelInfo.SetParamsLevelIcon(level->GetStageIconParams());
  h.enemies.SetBossBarActive(false);
}

// With three keys the chest room opens two seconds into the completion.
bool OpenChestRoomIfThreeKeys() {
  LevelFlowHooks& h = FlowHooks();
  if (h.economy.KeysCount() != 3) return false;
  h.economy.SetChestNumber(0);
  h.economy.SetOpenNumber(h.economy.OpenNumber() + 1);
  h.economy.SetChestRoomActiveWithDelay(true, 2);
  return true;
}

void ShowPanelsAfterCompletion() {
  LevelFlowHooks& h = FlowHooks();
  h.levelInfo.SetActiveStagesCountPanel(true);
  h.levelInfo.SetActiveLevelText(true);
  h.levelInfo.SetActiveKeysPanel(false);
}

// The new-skin panel takes over the next step when it has a skin to show for this stage.
bool NewSkinTakesOver(int currStage) {
  LevelFlowHooks& h = FlowHooks();
  return h.newSkin.IsNewSkin() && h.skins.SkinStage2() >= currStage;
}
}  // namespace

void CompleteStage::StartEvent() {
  LevelFlowHooks& h = FlowHooks();
  timer.Start();
  BaseLevel* level = CurrentLevel();
  int curr = level ? level->CurrStageNumber : 0;
  if (curr != 1) {
    h.levelInfo.FinalStage();
    h.newSkin.SetSkinForOpenShown(false);
    h.audio.SetMusicVolumeSmooth(0, 0.7f);
    h.audio.PlayWinSound();
  }
  h.timeControl.PauseTimeControl();
  NormalTime();
  bool chestRoom = OpenChestRoomIfThreeKeys();
  if (!chestRoom && curr == 1) {
    Pause::OffPause();
    h.timeControl.UnpauseTimeControl();
    if (level) level->LoadNextStage(1.5f);
    nextStageScheduled = true;
  } else if (!chestRoom) {
    h.newSkin.ShowWithDelayIfSkin(2);
  }
  RefreshIconsAndHideBossBar();
}

void CompleteStage::Update() {
  if (timer.ElapsedMilliseconds() > kEventMilliseconds) CallEndEvent();
}

void CompleteStage::End() {
  FlowHooks().levelInfo.HideFinalStage();
  ShowPanelsAfterCompletion();
  BaseLevel* level = CurrentLevel();
  if (!level || nextStageScheduled) return;
  if (!NewSkinTakesOver(level->CurrStageNumber)) level->LoadNextStage(0);
}

void CompleteLevel::StartEvent() {
  LevelFlowHooks& h = FlowHooks();
  h.levelInfo.FinalLevel();
  timer.Start();
  h.newSkin.SetSkinForOpenShown(false);
  h.audio.SetMusicVolumeSmooth(0, 0.7f);
  h.audio.PlayWinSound();
  h.timeControl.PauseTimeControl();
  NormalTime();
  OpenChestRoomIfThreeKeys();
  RefreshIconsAndHideBossBar();
}

void CompleteLevel::Update() {
  if (timer.ElapsedMilliseconds() > kEventMilliseconds) CallEndEvent();
}

void CompleteLevel::End() {
  FlowHooks().levelInfo.HideFinalLevel();
  ShowPanelsAfterCompletion();
  GameHandler* gh = GameHandler::Singleton().Get();
  BaseLevel* level = CurrentLevel();
  if (!gh || !level) return;
  if (!NewSkinTakesOver(level->CurrStageNumber)) gh->LevelPassedWithDelay(0);
}

void FailedLevel::StartEvent() {
  LevelFlowHooks& h = FlowHooks();
  h.timeControl.ChannelTimeTo(1);
  timer.Restart();
  h.audio.SetMusicVolumeSmooth(0, 0.5f);
  h.audio.PlayLoseSound();
}

void FailedLevel::Update() {
  if (isBlakoutEnded || timer.ElapsedMilliseconds() <= kEventMilliseconds) return;
  isBlakoutEnded = true;
  if (!OnBlackout.Empty()) OnBlackout(this);
}

void FailedLevel::End() {
  LevelFlowHooks& h = FlowHooks();
  h.levelInfo.SetActiveStagesCountPanel(true);
  h.levelInfo.SetActiveLevelText(true);
  if (BaseLevel* level = CurrentLevel()) level->RestartLevel();
  GameHandler* gh = GameHandler::Singleton().Get();
  if (gh && gh->Player) gh->Player->SetHealth(gh->Player->MaxHealth);
}

void Pause::SetPause() {
  isPause_ = true;
  if (Runtime::HasCurrent()) Runtime::Current().SetPhysicsPaused(true);
}

void Pause::OffPause() {
  isPause_ = false;
  if (Runtime::HasCurrent()) Runtime::Current().SetPhysicsPaused(false);
}

Stopwatch& TimerStage::timer() {
  static Stopwatch watch;
  return watch;
}

void TimerStage::StartRecord() {
  timer().Stop();
  timer().Reset();
  timer().Start();
}

float TimerStage::GetRecrodS() { return static_cast<float>(timer().ElapsedMilliseconds()) / 1000.0f; }
