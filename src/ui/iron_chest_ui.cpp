/*
 * Runs one chest of the chest room, from the click to the prize. A click that passes the checks
 * fills the chest according to the room's plan, opens it, takes a key and advances the shared
 * count of openings. The prize itself is granted in the handler of the chest's OnOpened event,
 * which also switches the pictures, so the handler must be subscribed before the chest opens.
 * Coins go to the profile; a skin is recorded, put on at once and presented in the reward panel.
 * SetClosedState makes the chest ready for another round.
 */
#include "src/ui/iron_chest_ui.h"

#include <cmath>
#include <string>

#include "engine/core/time.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/strings.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include "src/economy/chest.h"
#include "src/economy/chest_items.h"
#include "src/economy/player_profile.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/player/player.h"
#include "src/skins/skin_repository.h"
#include "src/skins/skin_service.h"
#include "src/ui/after_skin_reward_ui.h"
#include "src/ui/chest_openning_ui.h"
#include "src/ui/skin_shop_ui.h"

namespace Game::UI {

using Game::Chests::ChestItem;
using Game::Chests::ChestRewardType;
using Game::Chests::CoinChestItem;
using Game::Chests::SkinChestItem;

namespace {
// The skin unlocked when every skin is owned pays this instead.
constexpr int32_t kNoSkinLeftCoins = 500;

std::shared_ptr<PlayerProfile> GameProfile() {
  GameHandler* game = GameHandler::Singleton().Get();
  return game ? game->PlayerProfile : nullptr;
}

void SetShown(engine::SceneObject* o, bool shown) {
  if (o) o->SetActive(shown);
}
}  // namespace

engine::ui::SpritePtr SkinPicture(const Skins::Skin& skin) {
  auto& lib = engine::ui::SpriteLibrary::Default();
  // An empty sprite name never counts as a picture of its own, whatever the library returns for
  // it; such a skin gets the general weapon or hero picture.
  if (auto own = lib.Find(skin.Sprite); own && !skin.Sprite.empty()) return own;
  return lib.Find(dynamic_cast<const Skins::WeaponSkin*>(&skin) ? "prize_weapon" : "prize_hero");
}

std::string SkinUnlockedHeader(const Skins::Skin& skin) {
  return engine::Strings::Get(dynamic_cast<const Skins::CharacterSkin*>(&skin)
                                  ? "skin.hero_unlocked"
                                  : "skin.weapon_unlocked");
}

Game::Chests::IronChest* IronChestUI::IronChest() const { return ironChest.Get(); }

void IronChestUI::IronChest(Game::Chests::IronChest* chest) {
  // The old chest has to be released while ironChest still points to it, because Unsubscribe
  // reaches the event through that reference.
  Unsubscribe();
  ironChest = chest;
  Subscribe();
}

void IronChestUI::Subscribe() {
  // Both the setter and OnCreate come here. The flag keeps the handler from being added twice,
  // which would grant one prize twice.
  if (subscribed || !ironChest) return;
  ironChest->OnOpened.Add(this, &IronChestUI::OnOpened);
  subscribed = true;
}

void IronChestUI::Unsubscribe() {
  if (!subscribed) return;
  if (auto* chest = ironChest.Get()) chest->OnOpened.Remove(this, &IronChestUI::OnOpened);
  subscribed = false;
}

void IronChestUI::OnCreate() {
  Subscribe();
  if (!chestOpenningUi) chestOpenningUi = engine::FindObjectOfType<ChestOpenningUI>(true);
}

void IronChestUI::OnDestroy() { Unsubscribe(); }

void IronChestUI::OnClickChest() {
  Game::Chests::IronChest* chest = ironChest.Get();
  ChestOpenningUI* room = chestOpenningUi.Get();
  // The room's own profile comes before the game's. OnOpened makes the same choice, so the coins
  // are paid into the profile that gave the key.
  std::shared_ptr<PlayerProfile> profile = room && room->profile ? room->profile : GameProfile();
  if (!chest || !room || !profile) return;
  // Both flags have to be clear, the chest's and this component's, and at least one key must be
  // left. Setting isOpened before any other work makes a repeated click stop here.
  if (chest->IsOpened || isOpened || profile->KeysCount() <= 0) return;
  isOpened = true;
  const Game::Chests::ChestOpenNumberRewards& plan = room->CurrentRewards();
  // The count of chests opened so far is the index into the plan: with two already opened, this
  // one takes RewardTypes[2]. An index outside the plan leaves the chest's contents untouched.
  int32_t opening = ChestOpenningUI::ChestNumber();
  if (opening >= 0 && opening < static_cast<int32_t>(plan.RewardTypes.size())) {
    engine::SceneObject& holder = chest->gameObject();
    // Items left from an earlier round are removed, so that the chest's object does not gather one
    // more with each opening.
    for (ChestItem* old : holder.GetComponents<ChestItem>()) engine::Destroy(old);
    if (plan.RewardTypes[static_cast<size_t>(opening)] == ChestRewardType::Skin &&
        room->SkinReward) {
      auto* item = holder.AddComponent<SkinChestItem>();
      item->Skin = room->SkinReward;
      chest->Put(item);
    } else {
      auto* item = holder.AddComponent<CoinChestItem>();
      item->CoinType = Game::Chests::CoinType::Soft;
      // Coins are placed for a coin opening and also for a skin opening with no skin to give. The
      // latter pays the fixed 500 and does not call TakeCoinAmount, because the authored amounts
      // are meant for the coin openings.
      item->Coins = plan.RewardTypes[static_cast<size_t>(opening)] == ChestRewardType::Skin
                        ? kNoSkinLeftCoins
                        : room->TakeCoinAmount();
      chest->Put(item);
    }
  }
  // The reward, the key it costs and the count of opened chests are one commit: a crash
  // between them must not grant a reward for nothing or take a key for nothing.
  engine::Prefs::Batch batch;
  chest->Open();
  profile->KeysCount(profile->KeysCount() - 1);
  ChestOpenningUI::ChestNumber(ChestOpenningUI::ChestNumber() + 1);
}

void IronChestUI::OnOpened(Game::Chests::Chest*, ChestItem* chestItem) {
  // The pictures change before the item is looked at, so a chest that holds nothing still appears
  // open.
  if (auto* closed = image.Get()) closed->gameObject().SetActive(false);
  SetShown(openedStatePanel.Get(), true);
  StartRoutine(PopOpen());
  if (!chestItem) return;
  if (auto* skinItem = dynamic_cast<SkinChestItem*>(chestItem)) {
    Skins::Skin* skin = skinItem->Skin;
    if (!skin) return;
    if (auto* picture = skinItemImage.Get()) {
      picture->SetSprite(SkinPicture(*skin));
      picture->SetPreserveAspect(true);
    }
    SetShown(skinItemOpenedState.Get(), true);
    // The flags are set before the skin is handed to the repository, so the data stored there
    // already describes an unlocked skin.
    skin->Available = true;
    skin->Skipped = true;
    if (Skins::SkinRepository* repo = Skins::SkinRepository::Instance.Get())
      repo->AddOrUpdateSkinData(*skin);
    if (GameHandler* game = GameHandler::Singleton().Get())
      if (game->SkinService) game->SkinService->AddSkinInProfile(skin);
    // Comes last because it makes the skin the current one, which should follow its entry in the
    // repository and the profile.
    OnUnlockSkin(skin);
    return;
  }
  if (auto* coins = dynamic_cast<CoinChestItem*>(chestItem)) {
    if (auto* text = coinsItemText.Get()) text->SetText(std::to_string(coins->Coins));
    SetShown(coinsItemOpenedState.Get(), true);
    ChestOpenningUI* room = chestOpenningUi.Get();
    std::shared_ptr<PlayerProfile> profile = room && room->profile ? room->profile : GameProfile();
    if (profile) profile->AddSoftCoins(coins->Coins);
  }
}

// Puts the new skin on everywhere it can be seen: the service's current choice, the shop and the
// player in the level. Each of these may be absent and is then passed over.
void IronChestUI::OnUnlockSkin(Skins::Skin* skin) {
  if (!skin) return;
  GameHandler* game = GameHandler::Singleton().Get();
  Skins::ISkinService* service = game ? game->SkinService.get() : nullptr;
  ::Player* player = game ? game->Player.Get() : nullptr;
  Skins::SkinShopUI* shop = Skins::SkinShopUI::Instance.Get();
  if (auto* hero = dynamic_cast<Skins::CharacterSkin*>(skin)) {
    if (service) service->CurrentCharacterSkin(hero);
    if (shop) {
      shop->ApplyCharacterSkin(hero);
      shop->SelectCharacterSkin(hero);
    }
    if (player) player->ApplySkin(hero);
  } else if (auto* weapon = dynamic_cast<Skins::WeaponSkin*>(skin)) {
    if (service) service->CurrentWeaponSkin(weapon);
    if (shop) {
      shop->ApplyWeaponSkin(weapon);
      shop->SelectWeaponSkin(weapon);
    }
    if (player) player->ApplyWeaponSkin(weapon);
  }
  if (Skins::AfterSkinRewardUI* reward = Skins::AfterSkinRewardUI::Instance.Get()) {
    // Both skins are read back from the service, so this must follow the branches above. After a
    // weapon is won, the panel shows the current hero holding the new weapon.
    if (service) {
      reward->ApplyHeroSkin(service->CurrentCharacterSkin());
      reward->ApplyWeaponSkin(service->CurrentWeaponSkin());
    }
    reward->SetHeaderText(SkinUnlockedHeader(*skin));
    reward->ShowPanel();
  }
}

// Undoes what OnClickChest and OnOpened switched, including both opened flags; with either one
// still set the next click would be refused. The old item stays until that click replaces it.
void IronChestUI::SetClosedState() {
  SetShown(openedStatePanel.Get(), false);
  SetShown(coinsItemOpenedState.Get(), false);
  SetShown(skinItemOpenedState.Get(), false);
  if (auto* closed = image.Get()) closed->gameObject().SetActive(true);
  if (auto* chest = ironChest.Get()) chest->IsOpened = false;
  isOpened = false;
}

// The lid flies off: the opened chest grows past its size and settles, on the real clock.
engine::Routine IronChestUI::PopOpen() {
  engine::SceneObject* opened = openedStatePanel.Get();
  if (!opened) co_return;
  // The panel may be destroyed while the routine waits for a frame, so it is held by a Ref and
  // checked again before each use.
  engine::Ref<engine::SceneObject> target = opened;
  constexpr float kDuration = 0.3f;
  for (float t = 0; t < kDuration;) {
    float k = t / kDuration;
    // A straight rise from 0.7 to 1 with half a sine wave on top: the scale is 0.7 at the start,
    // 0.7 + 0.15 + 0.25 = 1.1 halfway, and back to 1 at the end.
    float s = 0.7f + 0.3f * k + 0.25f * std::sin(3.14159265f * k);
    if (auto* o = target.Get()) o->transform().SetLocalScale(engine::Vec3(s, s, 1));
    co_await engine::NextFrame{};
    t += engine::Time::unscaledDeltaTime();
  }
  // The last frame inside the loop falls short of the full duration, so the exact final size is
  // set here.
  if (auto* o = target.Get()) o->transform().SetLocalScale(engine::Vec3(1));
}

}  // namespace Game::UI
