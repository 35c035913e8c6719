/*
 * Directs a run of play: it turns level and player notifications into queued events, reports
 * results, adjusts difficulty and carries out the choices offered after a death. A completion
 * queues an event that is removed when it ends; a death queues a failure event whose blackout
 * opens the skip panel, leading to LosePath or SkipPath, while ContinueStage revives the player on
 * the spot. Video rewards pass through a routine that waits one frame. The failedLevel member ties
 * the panel's listeners to the current death, and delayed callbacks hold a Ref so they do nothing
 * once the handler is gone.
 */
#include "src/game/game_handler.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/game/base_level.h"
#include "src/game/game_events.h"
#include "src/game/game_file.h"
#include "src/game/level_context.h"
#include "src/game/scene_load.h"
#include "src/player/player.h"
#include "src/stage/difficulty.h"
#include "src/stage/stage.h"

using namespace engine;

// The raw pointer is taken before the move empties e. The event is in the queue before StartEvent
// runs, so the queue already owns it if starting it has side effects there.
void GameHandler::GameEventHandler::AddEvent(std::shared_ptr<EventGame> e) {
  EventGame* raw = e.get();
  eventGames.push_back(std::move(e));
  raw->StartEvent();
}

void GameHandler::GameEventHandler::Update() {
  // Indexes and rereads the size on each pass because an Update may add or remove events, which
  // would invalidate iterators.
  for (size_t i = 0; i < eventGames.size(); ++i) {
    std::shared_ptr<EventGame> e = eventGames[i];  // alive through its own Update
    e->Update();
  }
}

// An event that is not queued, or a null pointer, matches nothing and is ignored, so callers need
// not check first.
void GameHandler::GameEventHandler::RemoveEvent(EventGame* e) {
  auto it = std::find_if(eventGames.begin(), eventGames.end(),
                         [e](const auto& p) { return p.get() == e; });
  if (it != eventGames.end()) eventGames.erase(it);
}

GameHandler::GameHandler() : eventHandler_(std::make_unique<GameEventHandler>()) {}
GameHandler::~GameHandler() = default;

BaseLevel* GameHandler::Level() const { return levelControll.Get(); }
::Player* GameHandler::ThePlayer() const { return Player.Get(); }

void GameHandler::OnCreate() {
  // A duplicate handler stops here, with nothing bound and subscribed_ left as it was.
  if (!ClaimSingleInstance(this, singleton_)) return;
  StageContext& context = StageContext::Of();
  context.play.Bind(this);
  context.PlayerDied.Add(this, &GameHandler::PlayerDead);
  PlayerProfile = LevelContext::Of().stores->CreatePlayerProfile();
  if (BaseLevel* level = levelControll.Get()) {
    // Each notification first queues the completion event, then asks for the advert.
    level->StageComplete.Add(this, &GameHandler::StageComplete);
    level->LevelComplete.Add(this, &GameHandler::LevelComplete);
    level->StageComplete.Add(this, &GameHandler::OnStageCompleted);
    level->LevelComplete.Add(this, &GameHandler::OnLevelCompleted);
    subscribed_ = true;
  } else {
    Log::Error("GameHandler '", gameObject().name(), "': no level controller in the scene data");
  }
}

void GameHandler::Start() { SkinService = LevelContext::Of().stores->CreateSkinService(); }

void GameHandler::Update() {
  if (Input::GetKeyDown(Key::A)) SkipStage();
  eventHandler_->Update();
}

void GameHandler::OnDestroy() {
  // Only the instance that owns the singleton unbinds play; a duplicate being destroyed must not
  // cut off the live one.
  if (singleton_.Get() == this) {
    singleton_ = nullptr;
    StageContext::Of().play.Unbind();
  }
  if (!subscribed_) return;
  if (BaseLevel* level = levelControll.Get()) {
    level->StageComplete.Remove(this, &GameHandler::OnStageCompleted);
    level->LevelComplete.Remove(this, &GameHandler::OnLevelCompleted);
  }
}

// The event's StartEvent has already run by the time its removal is subscribed. A skipped stage
// sends no win and leaves the difficulty alone, since SkipStage sends its own result. For a win,
// the report goes out before the difficulty rises, so it carries the setting the stage was played
// at.
void GameHandler::StageComplete(bool skip) {
  auto e = std::make_shared<CompleteStage>();
  eventHandler_->AddEvent(e);
  e->EndEvent.Add(eventHandler_.get(), &GameEventHandler::RemoveEvent);
  LevelContext::Of().newSkin->SetProgressAnimationShown(false);
  LevelContext::Of().newSkin->SetNeedProgressAnimation(true);
  if (skip) return;
  SendStageResult("win");
  ChangeDifficulty(+1);
}

void GameHandler::LevelComplete(bool skip) {
  auto e = std::make_shared<CompleteLevel>();
  eventHandler_->AddEvent(e);
  e->EndEvent.Add(eventHandler_.get(), &GameEventHandler::RemoveEvent);
  if (skip) return;
  SendStageResult("win");
  ChangeDifficulty(+1);
}

void GameHandler::OnStageCompleted(bool skip) {
  if (!skip) LevelContext::Of().adPanel->ShowInterstitialAd("StageComplete");
}

void GameHandler::OnLevelCompleted(bool skip) {
  if (!skip) LevelContext::Of().adPanel->ShowInterstitialAd("StageComplete");
}

// Moves the setting relative to its current value: +1 after a win, -1 after a loss. Without a
// repository nothing changes.
void GameHandler::ChangeDifficulty(int delta) {
  if (DifficultyRepository* d = DifficultyRepository::Instance().Get())
    d->SetCurrentDifficultyConfig(d->CurrentDifficultyConfig() + delta);
}

// Strips the known prefix and reads the rest as a number: "Location 12" and "Location_p_12" both
// give 12. A remainder that does not parse gives -1, which the caller logs.
int GameHandler::ParseLocation(const std::string& templateName) {
  auto removeAll = [](std::string s, const std::string& what) {
    for (size_t at; (at = s.find(what)) != std::string::npos;) s.erase(at, what.size());
    return s;
  };
  std::string rest = templateName.find("Location ") != std::string::npos
                         ? removeAll(templateName, "Location ")
                         : removeAll(templateName, "Location_p_");
  auto parsed = ParseInteger(rest);
  return parsed ? *parsed : -1;
}

void GameHandler::SendStageResult(const std::string& result) {
  BaseLevel* level = levelControll.Get();
  if (!level) return;
  LevelFinishReport r;
  r.result = result;
  r.numLevel = level->GetNumLevel();
  bool finished = result == "win" || result == "lose_skip";
  // Stages are reported counting from 1. After finishing the first stage CurrStageNumber is
  // already 1 and is sent as it is; after dying in that stage it is still 0, so one is added.
  r.numStage = finished ? level->CurrStageNumber : level->CurrStageNumber + 1;
  // The report is about the stage on the field (just won, skipped or lost): the level's
  // list may already be the next run's, drawn before a repeat run's completion is told.
  const auto& stages = level->GetStages();
  std::string name;
  if (Stage* played = level->CurrentStage.Get()) {
    name = played->gameObject().name();
    constexpr std::string_view kClone = "(Clone)";
    // Instantiated stages carry this suffix: "Location 4(Clone)" is cut to "Location 4", which
    // ParseLocation can read.
    if (name.size() >= kClone.size() &&
        name.compare(name.size() - kClone.size(), kClone.size(), kClone) == 0)
      name.resize(name.size() - kClone.size());
  } else if (r.numStage >= 1 && r.numStage <= static_cast<int>(stages.size())) {
    // With no stage on the field, the name comes from the level's list; the bounds check above
    // keeps the 1-based number within it.
    name = stages[static_cast<size_t>(r.numStage - 1)].name;
  }
  if (!name.empty()) {
    r.location = ParseLocation(name);
    if (r.location < 0)
      Log::Error("stage template '", name, "' is not named \"Location N\" or \"Location_p_N\"");
  }
  DifficultyRepository* d = DifficultyRepository::Instance().Get();
  // Reported counting from 1, so setting 0 is sent as 1, as is a missing repository.
  r.config = (d ? d->CurrentDifficultyConfig() : 0) + 1;
  r.aliveEnemies = StageContext::Of().enemies->EnemiesCount();
  if (::Player* p = Player.Get()) {
    r.health = p->Health();
    r.loseCountHp = p->LoseCountHP;
    r.pickHp = p->PickHP;
  }
  r.time = TimerStage::GetRecrodS();
  LevelContext::Of().services->Event_LevelFinish(r);
}

void GameHandler::PlayerDead() {
  auto e = std::make_shared<FailedLevel>();
  // Subscribed before the event is queued, so the blackout cannot be missed. The event is created
  // as a shared_ptr, which the blackout handler needs for shared_from_this.
  e->OnBlackout.Add(this, &GameHandler::OnFailedLevelBlackout);
  eventHandler_->AddEvent(e);
  // Replaces the previous death's event, which is what silences listeners that still hold the
  // older one.
  failedLevel = std::move(e);
}

void GameHandler::OnFailedLevelBlackout(FailedLevel* failed) {
  LevelContext& h = LevelContext::Of();
  h.levelInfo->SetActiveStagesCountPanel(false);
  h.levelInfo->SetActiveLevelText(false);
  h.skipPanel->ShowSkipLevelPanel();
  // The listeners keep the failure event of this death. The panel's controls may keep
  // the listeners of earlier deaths too (after a continue); those stay silent, so one
  // press answers one death: one report, one step down in difficulty.
  std::shared_ptr<FailedLevel> keep =
      std::static_pointer_cast<FailedLevel>(failed->shared_from_this());
  Ref<GameHandler> self(this);
  h.skipPanel->AddClosePanelListener([self, keep] {
    GameHandler* gh = self.Get();
    if (gh && gh->failedLevel == keep) gh->LosePath(keep);
  });
  h.skipPanel->AddSkipLevelListener([self, keep] {
    GameHandler* gh = self.Get();
    if (gh && gh->failedLevel == keep) gh->SkipPath(keep);
  });
}

// The order matters. The report reads CurrStageNumber and the difficulty, so it goes first: a loss
// in the third stage has CurrStageNumber 2 and is sent as 3, but would be sent as 1 after the
// reset.
void GameHandler::LosePath(std::shared_ptr<FailedLevel> failed) {
  LevelContext::Of().audio->PlayClickButtonSound();
  SendStageResult("lose_lose");
  ChangeDifficulty(-1);
  if (BaseLevel* level = levelControll.Get()) level->CurrStageNumber = 0;
  int savedLevel = 1, savedStage = 0;
  StaticGameObserver::LoadStartProgress(savedLevel, savedStage);
  // Keeps the saved level and drops the saved stage, so a later launch also begins the level from
  // its first stage.
  StaticGameObserver::SaveProgress(savedLevel, 0);
  // Out of the queue as well as ended: every lost attempt would otherwise leave an inert
  // event behind for the rest of the scene.
  eventHandler_->RemoveEvent(failed.get());
  // Still valid after the removal because the parameter holds its own reference.
  failed->End();
}

// Nothing is removed or hidden until the video succeeds, so a failed or cancelled one leaves the
// panel up and the death still open to another choice.
void GameHandler::SkipPath(std::shared_ptr<FailedLevel> failed) {
  LevelContext::Of().audio->PlayClickButtonSound();
  Ref<GameHandler> self(this);
  LevelContext::Of().services->ShowVideo([self, failed](bool success) {
    GameHandler* gh = self.Get();
    if (!success || !gh) return;
    gh->ShowVideoCbk([self, failed] {
      GameHandler* g = self.Get();
      if (!g) return;
      g->eventHandler_->RemoveEvent(failed.get());
      LevelContext::Of().skipPanel->HideSkipLevelPanel();
      LevelContext::Of().adPanel->HideAdLoadingPanel();
      g->SkipStage();
    });
  });
}

// The report follows StageFinish because "lose_skip" counts as finished and is numbered from the
// advanced CurrStageNumber. Health is set to 1 before that, so the report carries this value.
void GameHandler::SkipStage() {
  BaseLevel* level = levelControll.Get();
  if (!level) return;
  level->StageFinish(true);
  if (::Player* p = Player.Get()) p->SetHealth(1);
  SendStageResult("lose_skip");
}

void GameHandler::ContinueStage() {
  Ref<GameHandler> self(this);
  LevelContext::Of().services->ShowVideo([self](bool success) {
    GameHandler* gh = self.Get();
    if (!success || !gh) return;
    gh->ShowVideoCbk([self] {
      GameHandler* g = self.Get();
      if (!g) return;
      LevelContext& h = LevelContext::Of();
      h.audio->PlayClickButtonSound();
      // The failure event leaves the queue without its End being run, since End would restart the
      // level and refill health.
      g->eventHandler_->RemoveEvent(g->failedLevel.get());
      h.audio->SetMusicVolumeSmooth(h.audio->GetMusicInGameVolume(), 0.7f);
      // Sent before the player is revived, so the report shows the health at death rather than the
      // 1 given below.
      g->SendStageResult("lose_continue");
      h.levelInfo->SetActiveStagesCountPanel(true);
      h.levelInfo->SetActiveLevelText(true);
      h.skipPanel->HideSkipLevelPanel();
      if (::Player* p = g->Player.Get()) {
        p->PlayerTeleport(p->PlayerDeathPosition());
        p->SetHealth(1);
        p->Respawn();
        p->Invulnerability(p->InvulnerabilityDuration);
        // Blinking lasts as long as the invulnerability, so the player can see when protection
        // ends.
        p->BlinkEffect(0.3f, p->InvulnerabilityDuration);
      }
    });
  });
}

// The action runs after the caller has returned, so it must capture by value or through a Ref, not
// by reference to locals.
RoutineHandle GameHandler::ShowVideoCbk(std::function<void()> action) {
  return StartRoutine(ShowVideoCbkProcess(std::move(action)));
}

// Taking the function by value keeps it in the coroutine's own frame across the wait.
Routine GameHandler::ShowVideoCbkProcess(std::function<void()> action) {
  co_await NextFrame{};
  action();
}

void GameHandler::LevelPassedWithDelay(float delay) { StartRoutine(LevelPassedProcess(delay)); }

// After the delay it keeps waiting frame by frame while the game is paused, so the scene does not
// change under an open pause.
Routine GameHandler::LevelPassedProcess(float delay) {
  co_await Seconds{delay};
  while (Pause::IsPause()) co_await NextFrame{};
  SceneLoad::LevelPassed();
}
