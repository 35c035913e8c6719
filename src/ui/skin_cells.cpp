/*
 * Shows one skin per cell and carries it from locked to owned. UpdateState redraws the cell from
 * its skin and runs again when that skin is added, the coins change or an unlock step ends. The
 * rewarded video and the purchase meet in OnUnlockForAds, which saves the skin, makes it current,
 * closes the shop and shows the reward panel. Hiding that panel leads to OnPanelHidden, which
 * opens the shop again. The hero and weapon cells supply the skin, the service call and the shop
 * to return to.
 */
#include "src/ui/skin_cells.h"

#include <string>

#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

#include "src/economy/player_profile.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/skins/skin.h"
#include "src/skins/skin_repository.h"
#include "src/skins/skin_service.h"
#include "src/ui/after_skin_reward_ui.h"
#include "src/ui/skin_shop_ui.h"

namespace Skins {

using namespace engine;

namespace {

ISkinService* CellService() {
  GameHandler* gh = GameHandler::Singleton().Get();
  return gh ? gh->SkinService.get() : nullptr;
}

::PlayerProfile* Profile() {
  GameHandler* gh = GameHandler::Singleton().Get();
  return gh ? gh->PlayerProfile.get() : nullptr;
}

void Show(const Ref<ui::Button>& button, bool on) {
  if (button) button->gameObject().SetActive(on);
}

}  // namespace

// Can run twice: a flag is set only once its source was found and subscribed to, so the second
// call fills in what the first missed without adding a handler again. OnDestroy reads the same
// flags.
void SkinCellUI::Subscribe() {
  if (!serviceSubscribed)
    if (ISkinService* service = CellService()) {
      service->OnSkinAdded().Add(this, &SkinCellUI::OnSkinAdded);
      serviceSubscribed = true;
    }
  if (!coinsSubscribed)
    if (::PlayerProfile* profile = Profile()) {
      profile->OnSoftCoinsChanged.Add(this, &SkinCellUI::OnSoftCoinsChanged);
      coinsSubscribed = true;
    }
}

void SkinCellUI::OnCreate() {
  Subscribe();
  // The handlers hold a Ref and test it, so a click after the cell has gone does nothing.
  Ref<SkinCellUI> self = this;
  if (skinForAdsButton)
    skinForAdsButton->onClick.Add([self] {
      if (self) self->OnClickSkinForAds();
    });
  if (buyButton)
    buyButton->onClick.Add([self] {
      if (self) self->OnClickBuyButton();
    });
}

void SkinCellUI::Start() {
  // A cell made before the game handler's first frame finds the skin service only now.
  Subscribe();
  UpdateState();
}

void SkinCellUI::OnDestroy() {
  if (ISkinService* service = CellService(); service && serviceSubscribed)
    service->OnSkinAdded().Remove(this, &SkinCellUI::OnSkinAdded);
  if (::PlayerProfile* profile = Profile(); profile && coinsSubscribed)
    profile->OnSoftCoinsChanged.Remove(this, &SkinCellUI::OnSoftCoinsChanged);
  // Set while this cell waits for the reward panel to close; a cell destroyed in that time must
  // take its handler off.
  if (panelSubscribed)
    if (AfterSkinRewardUI* reward = AfterSkinRewardUI::Instance.Get())
      reward->OnPanelHidden.Remove(this, &SkinCellUI::OnPanelHidden);
}

void SkinCellUI::UpdateState() {
  Skins::Skin* s = skin();
  if (!s) return;
  auto& sprites = ui::SpriteLibrary::Default();
  // An owned skin has nothing left to unlock, so both buttons go, whichever of them the cell has.
  if (s->Available) {
    if (image) image->SetSprite(sprites.Find(s->Sprite));
    Show(skinForAdsButton, false);
    Show(buyButton, false);
    return;
  }
  if (image) image->SetSprite(sprites.Find(s->NotAvailableSprite));
  // The two ways to unlock are independent; a skin with both shows both buttons.
  if (s->ForAds) {
    Show(skinForAdsButton, true);
    if (adsViewCountText)
      adsViewCountText->SetText(std::to_string(s->CurrentViewCount) + "/" +
                                std::to_string(s->NeedViewCount));
  }
  if (s->ForCoins) {
    Show(buyButton, true);
    ::PlayerProfile* profile = Profile();
    // Having exactly the price is enough, and no profile counts as too poor. The result only tints
    // the button; OnClickBuyButton compares the coins again.
    bool affordable = profile && profile->SoftCoins() >= s->Price;
    for (const auto& g : buyButtonGraphics)
      if (g) g->SetColor(affordable ? buyButtonActiveColor : buyButtonInactiveColor);
  }
}

// Kept apart from SetSelected so that WeaponSkinUI can put its own condition in front.
void SkinCellUI::ApplySelection(bool selected) {
  if (selectedFX) selectedFX->SetActive(selected);
  if (borderImage) borderImage->SetColor(selected ? selectedBorderColor : borderColor);
}

void SkinCellUI::SetSelected(bool selected) { ApplySelection(selected); }

void SkinCellUI::OnSkinAdded(Skins::Skin* added) {
  // Compared by pointer: a cell reacts to its own skin only, and an empty cell never matches.
  if (added && added == skin()) UpdateState();
}

void SkinCellUI::OnSoftCoinsChanged(int32_t, int32_t) { UpdateState(); }

void SkinCellUI::OnClickSkinForAds() {
  Ref<SkinCellUI> self = this;
  LevelContext::Of().services->ShowVideo([self](bool success) {
    if (success && self) self->StartRoutine(self->ShowVideoCbk());
  });
}

Routine SkinCellUI::ShowVideoCbk() {
  co_await Seconds{0.1f};
  SkinForAdsRewardAction();
}

void SkinCellUI::SkinForAdsRewardAction() {
  Skins::Skin* s = skin();
  if (!s) return;
  s->CurrentViewCount += 1;
  // Kept with the skin records at once: a watched video is the player's, restart or not.
  if (SkinRepository* repo = SkinRepository::Instance.Get()) repo->AddOrUpdateSkinData(*s);
  // With 3 views needed, the first two only save and redraw as "1/3" and "2/3"; the third unlocks.
  if (s->CurrentViewCount == s->NeedViewCount) OnUnlockForAds();
  UpdateState();
}

void SkinCellUI::OnClickBuyButton() {
  Skins::Skin* s = skin();
  ::PlayerProfile* profile = Profile();
  ISkinService* service = CellService();
  if (!s || !profile || profile->SoftCoins() < s->Price) return;
  // Asked before the coins are taken, so a skin the profile already has is not paid for twice.
  if (service && service->IsSkinInProfile(s)) return;
  // The coins and the skin are one commit: a crash between them must not take the coins
  // without giving the skin.
  engine::Prefs::Batch batch;
  profile->SoftCoins(profile->SoftCoins() - s->Price);
  if (service) service->AddSkinInProfile(s);
  // The batch lives until this function returns, so the record saved in here falls within it too.
  OnUnlockForAds();
  UpdateState();
}

void SkinCellUI::OnUnlockForAds() {
  Skins::Skin* s = skin();
  if (!s) return;
  s->Available = true;
  s->Skipped = true;
  if (SkinRepository* repo = SkinRepository::Instance.Get()) repo->AddOrUpdateSkinData(*s);
  // Must come before the reward hero is dressed: the calls below ask the service for the current
  // skins, which now include the new one.
  MakeCurrent();
  AfterSkinRewardUI* reward = AfterSkinRewardUI::Instance.Get();
  if (ISkinService* service = CellService(); service && reward) {
    reward->ApplyHeroSkin(service->CurrentCharacterSkin());
    reward->ApplyWeaponSkin(service->CurrentWeaponSkin());
  }
  if (Button) Button->Press();
  CloseShop();
  // Without a reward panel no closing event follows, so this cell leaves the shop closed.
  if (reward) {
    reward->SetHeaderText(UnlockHeadline());
    reward->ShowPanel();
    reward->OnPanelHidden.Add(this, &SkinCellUI::OnPanelHidden);
    panelSubscribed = true;
  }
}

// Runs once per unlock. It takes its own handler off, so closing the panel later for another
// cell's skin does not reopen the shop from here.
void SkinCellUI::OnPanelHidden() {
  AfterSkinRewardUI* reward = AfterSkinRewardUI::Instance.Get();
  if (reward) reward->SetActiveHeroCamera(false);
  OpenShop();
  if (reward) reward->OnPanelHidden.Remove(this, &SkinCellUI::OnPanelHidden);
  panelSubscribed = false;
}

Skins::Skin* HeroSkinUI::skin() const { return CharacterSkin; }

void HeroSkinUI::MakeCurrent() {
  if (ISkinService* service = CellService()) service->CurrentCharacterSkin(CharacterSkin);
}

void HeroSkinUI::CloseShop() {
  if (SkinShopUI* shop = SkinShopUI::Instance.Get()) shop->CloseHeroesSkinShop();
}

void HeroSkinUI::OpenShop() {
  if (SkinShopUI* shop = SkinShopUI::Instance.Get()) shop->OpenHeroesSkinShop();
}

Skins::Skin* WeaponSkinUI::skin() const { return WeaponSkin; }

void WeaponSkinUI::SetSelected(bool selected) {
  // The test covers clearing as well: for a locked skin the frame stays as it is.
  if (WeaponSkin && WeaponSkin->Available) ApplySelection(selected);
}

void WeaponSkinUI::MakeCurrent() {
  if (ISkinService* service = CellService()) service->CurrentWeaponSkin(WeaponSkin);
}

void WeaponSkinUI::CloseShop() {
  if (SkinShopUI* shop = SkinShopUI::Instance.Get()) shop->CloseWeaponsSkinShop();
}

void WeaponSkinUI::OpenShop() {
  if (SkinShopUI* shop = SkinShopUI::Instance.Get()) shop->OpenWeaponsSkinShop();
}

}  // namespace Skins
