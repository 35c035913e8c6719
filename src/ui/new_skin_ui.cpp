#include "src/ui/new_skin_ui.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/time.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/strings.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

#include "src/game/base_level.h"
#include "src/game/game_events.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/services/analytics_manager.h"
#include "src/skins/skin_repository.h"
#include "src/skins/skin_service.h"
#include "src/ui/after_skin_reward_ui.h"
#include "src/ui/skin_shop_ui.h"

namespace Skins {

using namespace engine;

namespace {

SkinRepository* Repo() { return SkinRepository::Instance.Get(); }

GameHandler* Game() { return GameHandler::Singleton().Get(); }

BaseLevel* OfferLevel() {
  GameHandler* gh = Game();
  return gh ? gh->Level() : nullptr;
}

ISkinService* OfferService() {
  GameHandler* gh = Game();
  return gh ? gh->SkinService.get() : nullptr;
}

void ResumePlay() {
  Pause::OffPause();
  PlayerContext::Of().slowMotion->UnpauseTimeControl();
}

bool ParseBool(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return lower == "true";
}

class NewSkinBinding final : public INewSkinPanel {
 public:
  explicit NewSkinBinding(NewSkinUI& ui) : ui_(ui) {}
  void SetProgressAnimationShown(bool v) override { ui_.ProgressAnimationShown = v; }
  void SetNeedProgressAnimation(bool v) override { ui_.NeedProgressAnimation = v; }
  void SetSkinForOpenShown(bool v) override { NewSkinUI::SkinForOpenShown(v); }
  bool IsNewSkin() const override { return ui_.IsNewSkin(); }
  void ShowWithDelayIfSkin(float delay) override { ui_.ShowWithDelayIfSkin(delay); }

 private:
  NewSkinUI& ui_;
};

}  // namespace

std::string ProgressText(float v) {
  // Non-finite or out-of-range progress (authored data with no stages between two skins)
  // shows as its nearest end rather than as garbage.
  double shown = std::isnan(v) ? 0.0 : std::clamp(static_cast<double>(v), 0.0, 1.0);
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  return std::to_string(static_cast<int>(std::nearbyint(shown * 100.0))) + "%";
}

bool NewSkinUI::SkinForOpenShown() {
  if (!Prefs::HasKey(SkinForOpenShownKey)) return false;
  return ParseBool(Prefs::GetString(SkinForOpenShownKey));
}

void NewSkinUI::SkinForOpenShown(bool value) {
  Prefs::SetString(SkinForOpenShownKey, value ? "True" : "False");
  Prefs::Save();
}

void NewSkinUI::OnCreate() {
  if (!ClaimSingleInstance(this, Instance)) return;
  LevelContext::Of().newSkin.Own(std::make_unique<NewSkinBinding>(*this), this);
}

void NewSkinUI::OnDestroy() {
  if (Instance.Get() == this) Instance = nullptr;
}

int NewSkinUI::Level() const {
  BaseLevel* level = OfferLevel();
  return level ? level->GetNumLevel() : 0;
}

int NewSkinUI::StageNumber() const {
  BaseLevel* level = OfferLevel();
  return level ? level->CurrStageNumber : 0;
}

int NewSkinUI::SkinStage2() const {
  SkinRepository* repo = Repo();
  return repo ? repo->SkinStage2() : 0;
}

float NewSkinUI::Progress() const {
  SkinRepository* repo = Repo();
  if (!repo) return 0;
  int l = Level(), s = StageNumber(), n = 0;
  repo->GetNextSkinForOpen(l, s, n);
  int p = repo->GetPrevSkinStage(l, s);
  return static_cast<float>(s - p) / static_cast<float>(n - p);
}

bool NewSkinUI::IsNewSkin() {
  SkinRepository* repo = Repo();
  int n = 0;
  currentSkin = repo ? repo->GetNextSkinForOpen(Level(), StageNumber(), n) : nullptr;
  return currentSkin != nullptr;
}

void NewSkinUI::ShowWithDelayIfSkin(float delay) {
  if (IsNewSkin()) StartRoutine(ShowWithDelay(delay));
}

Routine NewSkinUI::ShowWithDelay(float delay) {
  co_await RealSeconds{delay};
  Pause::SetPause();
  SetActive(true);
}

void NewSkinUI::SetActive(bool active) {
  if (SkinStage2() < StageNumber()) {
    ResumePlay();
    return;
  }
  if (!active) {
    ResumePlay();
    if (BaseLevel* level = OfferLevel()) level->LoadNextStage(0);
  }
  int n = 0;
  SkinRepository* repo = Repo();
  currentSkin = repo ? repo->GetNextSkinForOpen(Level(), StageNumber(), n) : nullptr;
  if (!currentSkin || currentSkin->Skipped) active = false;
  if (active) {
    UpdatePanel();
    if (Progress() >= 1)
      ShowSkinAvailablePanel();
    else
      ShowSkinInProgressPanel();
  }
  if (newSkinPanel) newSkinPanel->SetActive(active);
}

void NewSkinUI::UpdatePanel() {
  if (SkinStage2() < StageNumber()) return;
  SkinRepository* repo = Repo();
  if (!repo) return;
  int l = Level(), s = StageNumber(), n = 0;
  currentSkin = repo->GetNextSkinForOpen(l, s, n);
  int p = repo->GetPrevSkinStage(l, s);
  float d = static_cast<float>(n - p);
  float f = Progress();
  if (animation) StopRoutine(animation);
  animation = StartRoutine(AnimatedProgress(f - 1.0f / d, f, 0.5f));
  if (!currentSkin) return;
  UpdateHeadersText(engine::Strings::Get(dynamic_cast<WeaponSkin*>(currentSkin) ? "skin.new_weapon"
                                                                                : "skin.new_hero"));
  SetSkinImagesSprite(currentSkin->Sprite);
  if (lockSkinImage)
    lockSkinImage->SetSprite(ui::SpriteLibrary::Default().Find(currentSkin->NotAvailableSprite));
}

void NewSkinUI::ShowProgress(float value) {
  SetProgressTextsProgress(value);
  SetProgressImagesFillAmount(value);
}

Routine NewSkinUI::AnimatedProgress(float start, float target, float time) {
  if (!NeedProgressAnimation || ProgressAnimationShown || !(start < target)) {
    PlayerContext::Of().slowMotion->UnpauseTimeControl();
    ShowProgress(target);
    co_return;
  }
  PlayerContext::Of().slowMotion->PauseTimeControl();
  Time::SetTimeScale(1);
  for (float remaining = time; remaining > 0; remaining -= Time::deltaTime()) {
    ShowProgress(start + (target - start) * (1 - remaining / time));
    co_await NextFrame{};
  }
  ProgressAnimationShown = true;
  NeedProgressAnimation = false;
  PlayerContext::Of().slowMotion->UnpauseTimeControl();
  ShowProgress(target);
}

void NewSkinUI::UpdateHeadersText(const std::string& text) {
  for (const auto& t : headersText)
    if (t) t->SetText(text);
}

void NewSkinUI::SetSkinImagesSprite(const std::string& sprite) {
  ui::SpritePtr s = ui::SpriteLibrary::Default().Find(sprite);
  for (const auto& image : skinImages)
    if (image) image->SetSprite(s);
}

void NewSkinUI::SetProgressImagesFillAmount(float value) {
  for (const auto& image : progressImages)
    if (image) image->SetFillAmount(value);
  if (lockSkinImage) lockSkinImage->SetFillAmount(1 - value);
}

void NewSkinUI::SetProgressTextsProgress(float value) {
  std::string text = ProgressText(value);
  for (const auto& t : progressTexts)
    if (t) t->SetText(text);
}

void NewSkinUI::ShowSkinAvailablePanel() {
  // Hidden at once: a routine's first step waits for the routine pass.
  if (loseItButton) loseItButton->gameObject().SetActive(false);
  StartRoutine(ShowLoseItButtonWithDelay(2));
  if (inProgressPanel) inProgressPanel->SetActive(false);
  if (skinAvailablePanel) skinAvailablePanel->SetActive(true);
}

void NewSkinUI::ShowSkinInProgressPanel() {
  if (inProgressPanel) inProgressPanel->SetActive(true);
  if (skinAvailablePanel) skinAvailablePanel->SetActive(false);
}

Routine NewSkinUI::ShowLoseItButtonWithDelay(float delay) {
  co_await RealSeconds{delay};
  if (loseItButton) loseItButton->gameObject().SetActive(true);
}

void NewSkinUI::OnClickLoseItButton() {
  if (!currentSkin) return;
  currentSkin->Skipped = true;
  if (SkinRepository* repo = Repo()) repo->AddOrUpdateSkinData(*currentSkin);
  ResetSkippedSkinsIfNewCycle(false);
  SetActive(false);
}

void NewSkinUI::OnClickKeepItButton() {
  Ref<NewSkinUI> self = this;
  LevelContext::Of().services->ShowVideo([self](bool success) {
    // A second answer after the skin was taken (two presses) must not load a stage again.
    if (!success || !self || !self->newSkinPanel || !self->newSkinPanel->activeSelf()) return;
    self->StartRoutine(self->ShowVideoCbk());
  });
}

Routine NewSkinUI::ShowVideoCbk() {
  co_await Seconds{0.1f};
  if (newSkinPanel && !newSkinPanel->activeSelf()) co_return;
  KeepItRewardAction();
}

void NewSkinUI::KeepItRewardAction() {
  if (!currentSkin) return;
  ResetSkippedSkinsIfNewCycle(true);
  currentSkin->Available = true;
  if (SkinRepository* repo = Repo()) repo->AddOrUpdateSkinData(*currentSkin);
  ISkinService* service = OfferService();
  if (service) service->AddSkinInProfile(currentSkin);

  auto* weapon = dynamic_cast<WeaponSkin*>(currentSkin);
  auto* hero = dynamic_cast<CharacterSkin*>(currentSkin);
  if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get())
    analytics->Event_BPSkin(Level(), StageNumber(), hero ? hero->Id : 0, weapon ? weapon->Id : 0);

  GameHandler* gh = Game();
  ::Player* player = gh ? gh->Player.Get() : nullptr;
  SkinShopUI* shop = SkinShopUI::Instance.Get();
  if (hero) {
    if (player) player->ApplySkin(hero);
    if (shop) {
      shop->ApplyCharacterSkin(hero);
      shop->SelectCharacterSkin(hero);
    }
    if (service) service->CurrentCharacterSkin(hero);
  } else if (weapon) {
    if (player) player->ApplyWeaponSkin(weapon);
    if (shop) {
      shop->ApplyWeaponSkin(weapon);
      shop->SelectWeaponSkin(weapon);
    }
    if (service) service->CurrentWeaponSkin(weapon);
  }

  SetActive(false);

  if (AfterSkinRewardUI* reward = AfterSkinRewardUI::Instance.Get()) {
    if (service) {
      reward->ApplyHeroSkin(service->CurrentCharacterSkin());
      reward->ApplyWeaponSkin(service->CurrentWeaponSkin());
    }
    reward->SetHeaderText(
        engine::Strings::Get(weapon ? "skin.weapon_unlocked" : "skin.hero_unlocked"));
    reward->ShowPanel();
  }
}

void NewSkinUI::KeepItDismissAction() {
  LevelContext::Of().adPanel->HideAdLoadingPanel();
  SetActive(false);
}

void NewSkinUI::ResetSkippedSkinsIfNewCycle(bool available) {
  SkinRepository* repo = Repo();
  if (!repo || !currentSkin) return;
  std::vector<Skin*> locked;
  for (const SkinOpenInfo& entry : repo->SkinsOpenInfo())
    if (entry.Skin && !entry.Skin->Available) locked.push_back(entry.Skin);
  if (locked.empty() || locked.back() != currentSkin) return;
  for (const SkinOpenInfo& entry : repo->SkinsOpenInfo()) {
    Skin* skin = entry.Skin;
    if (!skin || skin->Available || !skin->Skipped) continue;
    if (available && skin == currentSkin) continue;
    skin->Skipped = false;
    repo->AddOrUpdateSkinData(*skin);
  }
}

}  // namespace Skins
