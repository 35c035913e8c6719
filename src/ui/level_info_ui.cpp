/*
 * Turns calls from the level flow and changes of the key count into texts, icons and panels that
 * appear, slide or vanish. Only the panel that claims the single instance binds itself to the
 * level context and follows rides and keys. Timed effects run as routines on real seconds; the
 * handles of the banners and the keys panel are kept so that a later call can cancel a pending
 * one. Widgets that were not assigned are skipped.
 */
#include "src/ui/level_info_ui.h"

#include <string>

#include "engine/platform/strings.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_animator.h"

#include "src/economy/player_profile.h"
#include "src/game/base_level.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"

namespace Game::UI {

using engine::RealSeconds;
using engine::Routine;

void StageIconUI::SetParams(const StageIconParams& p) {
  stageIconParams = p;
  engine::Color c = p.Completed ? completedColor : incompletedColor;
  // The current colour overrides the completed one, so a stage flagged as both is coloured as
  // current but still takes the long bar below.
  if (p.Current) c = currentColor;
  if (progressImage) progressImage->SetColor(c);
  if (additionalIcon) additionalIcon->SetColor(c);
  if (p.Completed || !(p.Boss || p.Bonus || p.Skin)) {
    if (additionalIcon) additionalIcon->gameObject().SetActive(false);
    if (progressImage) progressImage->SetSprite(progressLongSprite);
    return;
  }
  if (progressImage) progressImage->SetSprite(progressShortSprite);
  if (!additionalIcon) return;
  additionalIcon->gameObject().SetActive(true);
  // A later assignment replaces an earlier one, so the order of these three lines is the priority:
  // with Bonus and Skin both set, the skin sprite stays.
  if (p.Bonus) additionalIcon->SetSprite(bonusSprite);
  if (p.Boss) additionalIcon->SetSprite(bossSprite);
  if (p.Skin) additionalIcon->SetSprite(skinSprite);
}

void LevelInfoUI::OnCreate() {
  // A panel that does not get the single instance leaves before binding or subscribing, and
  // claimed_ stays false so that Start does nothing either.
  if (!engine::ClaimSingleInstance(this, levelInfo_)) return;
  claimed_ = true;
  LevelContext::Of().levelInfo.Bind(this);
  // The stage-progress panel slides in as the start elevator rises and out after the ninja
  // steps off.
  StageContext::Of().StartRide.Add(this, &LevelInfoUI::OnStartRide);
}

void LevelInfoUI::OnStartRide(bool begun) {
  if (begun)
    AnimShowStageProgressPanel(0);
  else
    AnimHideStageProgressPanel(1.5f);
}

void LevelInfoUI::Start() {
  if (!claimed_) return;
  GameHandler* game = GameHandler::Singleton().Get();
  profile_ = game ? game->PlayerProfile : nullptr;
  if (profile_) profile_->OnKeysCountChanged.Add(this, &LevelInfoUI::OnKeysCountChanged);
  // The start screen already names the level and stage that Play will open.
  BaseLevel* level = game ? game->Level() : nullptr;
  if (level && level->GetNumLevel() > 0) {
    int savedLevel = 1, savedStage = 0;
    StaticGameObserver::LoadStartProgress(savedLevel, savedStage);
    SetNameLevel(level->GetNumLevel());
    // The saved stage counts from 0 and the counter from 1: stage 2 of level 4 shows as "4.3".
    // Progress saved for another level leaves the counter alone.
    if (savedLevel == level->GetNumLevel()) SetCurrLvlAndStageText(savedLevel, savedStage + 1);
  }
}

void LevelInfoUI::OnDestroy() {
  if (profile_) profile_->OnKeysCountChanged.Remove(this, &LevelInfoUI::OnKeysCountChanged);
  // A duplicate that never held the instance must not clear the reference to the live one.
  if (levelInfo_.Get() == this) levelInfo_ = nullptr;
}

void LevelInfoUI::OnKeysCountChanged(int keyCount, int prevKeyCount) {
  if (keyCount > prevKeyCount) ShowKeysPanel(showKeysPanelDuration);
}

void LevelInfoUI::SetNameLevel(int numer) {
  if (levelInfo)
    levelInfo->SetText(engine::Strings::Format("level.number", {std::to_string(numer)}));
}

void LevelInfoUI::SetCurrLvlAndStageText(int lvl, int stage) {
  if (currLvlAndStageText)
    currLvlAndStageText->SetText(std::to_string(lvl) + "." + std::to_string(stage));
}

void LevelInfoUI::SetCurrConfigText(int config) {
  if (currConfigText) currConfigText->SetText(std::to_string(config));
}

void LevelInfoUI::SetParamsLevelIcon(const std::vector<StageIconParams>& stageIconParams) {
  engine::SceneObject* parent = iconStage.Get();
  if (!parent) return;
  // Destroyed icons stay until the end of the frame; switched off, the row's layout and
  // the draw pass leave them out at once.
  for (const auto& child : parent->children()) {
    child->SetActive(false);
    engine::Destroy(child.get());
  }
  for (const StageIconParams& p : stageIconParams) {
    engine::SceneObject* copy = templateIcon.Instantiate(parent);
    if (StageIconUI* icon = copy ? copy->GetComponent<StageIconUI>() : nullptr) icon->SetParams(p);
  }
}

void LevelInfoUI::SetActiveStagesCountPanel(bool active) {
  if (stagesCountPanel) stagesCountPanel->SetActive(active);
}

void LevelInfoUI::SetActiveLevelText(bool active) {
  if (levelInfo) levelInfo->gameObject().SetActive(active);
}

void LevelInfoUI::SetShown(const engine::Ref<engine::ui::Text>& text, bool shown) {
  if (text) text->gameObject().SetActive(shown);
}

void LevelInfoUI::FinalStage() { finalStageSequence = StartRoutine(BannerProcess(true)); }

void LevelInfoUI::FinalLevel() { finalLevelSequence = StartRoutine(BannerProcess(false)); }

// Each banner hides the other when its delay ends, so if both are pending, the one that resumes
// last stays.
Routine LevelInfoUI::BannerProcess(bool stage) {
  co_await RealSeconds{finalStageDelay};
  SetShown(stage ? stageComplite : finalLevel, true);
  SetShown(stage ? finalLevel : stageComplite, false);
}

void LevelInfoUI::HideFinalStage() {
  StopRoutine(finalStageSequence);
  finalStageSequence = {};
  SetShown(stageComplite, false);
}

void LevelInfoUI::HideFinalLevel() {
  StopRoutine(finalLevelSequence);
  finalLevelSequence = {};
  SetShown(finalLevel, false);
}

void LevelInfoUI::SetActiveKeysPanel(bool active) {
  // A pending ShowKeysPanel would switch the panel off when its time ran out, so it is cancelled
  // before the requested state is set.
  StopRoutine(showKeysPanelSequence);
  showKeysPanelSequence = {};
  if (keysPanel) keysPanel->SetActive(active);
}

void LevelInfoUI::ShowKeysPanel(float duration) {
  // Without this stop the earlier routine would cut the new time short: calls at 0 and 1.5 seconds
  // with a duration of 2 keep the panel up until 3.5.
  StopRoutine(showKeysPanelSequence);
  showKeysPanelSequence = StartRoutine(KeysPanelProcess(duration));
}

Routine LevelInfoUI::KeysPanelProcess(float duration) {
  if (keysPanel) keysPanel->SetActive(true);
  co_await RealSeconds{duration};
  if (keysPanel) keysPanel->SetActive(false);
}

void LevelInfoUI::AnimShowStageProgressPanel(float delay) {
  StartRoutine(AnimProcess(delay, "StageProgressShow"));
}

void LevelInfoUI::AnimHideStageProgressPanel(float delay) {
  StartRoutine(AnimProcess(delay, "StageProgressHide"));
}

// The state name is held as a bare pointer across the wait, so callers must pass text that
// outlives it, such as the string literals above.
Routine LevelInfoUI::AnimProcess(float delay, const char* state) {
  co_await RealSeconds{delay};
  if (stageProgressPanelAnimator) stageProgressPanelAnimator->Play(state);
}

}  // namespace Game::UI
