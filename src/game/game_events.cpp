/*
 * Plays out what follows a finished stage, a finished level or a death. StartEvent sets up sound,
 * time and panels and starts a stopwatch, Update polls it, and End restores the panels and moves
 * play on. The two completion events end themselves after the wait, while the failure event only
 * raises OnBlackout and leaves its ending to the listener. Scene objects are reached through
 * LevelContext and PlayerContext, and the level through the GameHandler singleton, which may be
 * absent.
 */
#include "src/game/game_events.h"

#include "engine/core/time.h"
#include "engine/platform/runtime.h"

#include "src/enemies/enemy/enemy_displays.h"
#include "src/game/base_level.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/player/player.h"
#include "src/player/player_context.h"

using namespace engine;

namespace {
constexpr int64_t kEventMilliseconds = 2000;

BaseLevel* CurrentLevel() {
  GameHandler* gh = GameHandler::Singleton().Get();
  return gh ? gh->Level() : nullptr;
}

// Resets both values together: normal speed, and a fixed step of 0.02 s, which is 50 steps per
// second.
void NormalTime() {
  Time::SetTimeScale(1);
  Time::SetFixedDeltaTime(0.02f);
}

void RefreshIconsAndHideBossBar() {
  LevelContext& h = LevelContext::Of();
  if (BaseLevel* level = CurrentLevel())
    h.levelInfo->SetParamsLevelIcon(level->GetStageIconParams());
  if (Game::UI::BossUI* bar = Game::UI::BossUI::Instance()) bar->SetActive(false);
}

// With three keys the chest room opens two seconds into the completion.
bool OpenChestRoomIfThreeKeys() {
  LevelContext& h = LevelContext::Of();
  // Exactly three keys open the room; with two or four this returns false and the caller goes on
  // without it.
  if (h.stores->KeysCount() != 3) return false;
  h.chestRoom->SetChestNumber(0);
  h.chestRoom->SetOpenNumber(h.chestRoom->OpenNumber() + 1);
  h.chestRoom->SetChestRoomActiveWithDelay(true, 2);
  return true;
}

void ShowPanelsAfterCompletion() {
  LevelContext& h = LevelContext::Of();
  h.levelInfo->SetActiveStagesCountPanel(true);
  h.levelInfo->SetActiveLevelText(true);
  h.levelInfo->SetActiveKeysPanel(false);
}

// The new-skin panel takes over the next step when it has a skin to show for this stage.
bool NewSkinTakesOver(int currStage) {
  LevelContext& h = LevelContext::Of();
  // With SkinStage2 at 3, a finished stage 2 or 3 yields to the panel, while stage 4 does not.
  return h.newSkin->IsNewSkin() && h.stores->SkinStage2() >= currStage;
}
}  // namespace

// CurrStageNumber 1 means the level's first stage was just finished, and that case skips the win
// display and sound. Without three keys it also hands time control back and loads the next stage
// after 1.5 s, before the two-second event is over. If the chest room opens instead, nothing is
// scheduled here and End decides the next step.
void CompleteStage::StartEvent() {
  LevelContext& h = LevelContext::Of();
  timer.Start();
  BaseLevel* level = CurrentLevel();
  int curr = level ? level->CurrStageNumber : 0;
  if (curr != 1) {
    h.levelInfo->FinalStage();
    h.newSkin->SetSkinForOpenShown(false);
    h.audio->SetMusicVolumeSmooth(0, 0.7f);
    h.audio->PlayWinSound();
  }
  PlayerContext::Of().slowMotion->PauseTimeControl();
  NormalTime();
  bool chestRoom = OpenChestRoomIfThreeKeys();
  if (!chestRoom && curr == 1) {
    Pause::OffPause();
    PlayerContext::Of().slowMotion->UnpauseTimeControl();
    if (level) level->LoadNextStage(1.5f);
    nextStageScheduled = true;
  } else if (!chestRoom) {
    h.newSkin->ShowWithDelayIfSkin(2);
  }
  RefreshIconsAndHideBossBar();
}

void CompleteStage::Update() {
  if (timer.ElapsedMilliseconds() > kEventMilliseconds) CallEndEvent();
}

void CompleteStage::End() {
  LevelContext::Of().levelInfo->HideFinalStage();
  ShowPanelsAfterCompletion();
  BaseLevel* level = CurrentLevel();
  // The panels above are restored in either case; only the loading is skipped.
  if (!level || nextStageScheduled) return;
  if (!NewSkinTakesOver(level->CurrStageNumber)) level->LoadNextStage(0);
}

void CompleteLevel::StartEvent() {
  LevelContext& h = LevelContext::Of();
  h.levelInfo->FinalLevel();
  timer.Start();
  h.newSkin->SetSkinForOpenShown(false);
  h.audio->SetMusicVolumeSmooth(0, 0.7f);
  h.audio->PlayWinSound();
  PlayerContext::Of().slowMotion->PauseTimeControl();
  NormalTime();
  OpenChestRoomIfThreeKeys();
  RefreshIconsAndHideBossBar();
}

void CompleteLevel::Update() {
  if (timer.ElapsedMilliseconds() > kEventMilliseconds) CallEndEvent();
}

// Same shape as the stage's End, but the next step is leaving the level through the handler, so
// both handler and level must exist.
void CompleteLevel::End() {
  LevelContext::Of().levelInfo->HideFinalLevel();
  ShowPanelsAfterCompletion();
  GameHandler* gh = GameHandler::Singleton().Get();
  BaseLevel* level = CurrentLevel();
  if (!gh || !level) return;
  if (!NewSkinTakesOver(level->CurrStageNumber)) gh->LevelPassedWithDelay(0);
}

void FailedLevel::StartEvent() {
  LevelContext& h = LevelContext::Of();
  PlayerContext::Of().slowMotion->ChannelTimeTo(1);
  timer.Restart();
  h.audio->SetMusicVolumeSmooth(0, 0.5f);
  h.audio->PlayLoseSound();
}

void FailedLevel::Update() {
  if (isBlakoutEnded || timer.ElapsedMilliseconds() <= kEventMilliseconds) return;
  // Set before the signal is raised, so a listener that leads back into Update cannot raise it
  // twice.
  isBlakoutEnded = true;
  if (!OnBlackout.Empty()) OnBlackout(this);
}

void FailedLevel::End() {
  LevelContext& h = LevelContext::Of();
  h.levelInfo->SetActiveStagesCountPanel(true);
  h.levelInfo->SetActiveLevelText(true);
  if (BaseLevel* level = CurrentLevel()) level->RestartLevel();
  GameHandler* gh = GameHandler::Singleton().Get();
  // Health is refilled after the restart has been requested, and to the player's own maximum.
  if (gh && gh->Player) gh->Player->SetHealth(gh->Player->MaxHealth);
}
