/*
 * Keeps the on-screen key slots and the coin number in step with the player profile, which reports
 * a change with the new and the previous count. The key panel repaints only the slots between the
 * two counts, after a short real-time delay when it is visible, while the coin counter rewrites
 * its number at once. Both fall back to the game handler's profile when none was set, and unhook
 * themselves from it when destroyed.
 */
#include "src/ui/keys_coins_ui.h"

#include <string>

#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include "src/economy/player_profile.h"
#include "src/game/game_handler.h"

namespace Game::UI {

namespace {
std::shared_ptr<PlayerProfile> CountersProfile() {
  GameHandler* game = GameHandler::Singleton().Get();
  return game ? game->PlayerProfile : nullptr;
}
}  // namespace

void KeyUI::SetKey() {
  if (!image) return;
  image->SetSprite(keySprite);
  image->SetAlpha(1.0f);
}

void KeyUI::SetNoKey() {
  if (!image) return;
  image->SetSprite(noKeySprite);
  image->SetAlpha(0.3f);
}

void KeysUI::OnCreate() {
  if (!profile) profile = CountersProfile();
  if (profile) profile->OnKeysCountChanged.Add(this, &KeysUI::OnKeysCountChanged);
}

// A previous count of 0 fills the slots of the keys already held. Empty slots are not painted
// here, so they must begin in their empty look.
void KeysUI::Start() {
  if (profile) UpdateState(profile->KeysCount(), 0);
}

void KeysUI::OnDestroy() {
  if (profile) profile->OnKeysCountChanged.Remove(this, &KeysUI::OnKeysCountChanged);
}

void KeysUI::OnKeysCountChanged(int keysCount, int prevKeyCount) {
  if (gameObject().activeInHierarchy() && updateStateDelay > 0)
    UpdateStateWithDelay(updateStateDelay, keysCount, prevKeyCount);
  else
    UpdateState(keysCount, prevKeyCount);
}

void KeysUI::UpdateStateWithDelay(float delay, int keysCount, int prevKeyCount) {
  StartRoutine(DelayedUpdate(delay, keysCount, prevKeyCount));
}

engine::Routine KeysUI::DelayedUpdate(float delay, int keysCount, int prevKeyCount) {
  co_await engine::RealSeconds{delay};
  UpdateState(keysCount, prevKeyCount);
}

void KeysUI::UpdateState(int keysCount, int prevKeyCount) {
  // Counts come from the store; slots outside the panel are never touched.
  const int slots = static_cast<int>(keysUI.size());
  // From 1 key to 3, slots 1 and 2 are filled; from 3 to 0, slots 2, 1 and 0 are emptied; equal
  // counts touch nothing.
  auto slot = [&](int i) -> KeyUI* {
    return i >= 0 && i < slots ? keysUI[static_cast<size_t>(i)].Get() : nullptr;
  };
  if (prevKeyCount < keysCount) {
    for (int i = prevKeyCount; i < keysCount; ++i)
      if (KeyUI* k = slot(i)) k->SetKey();
  } else {
    for (int i = prevKeyCount - 1; i >= keysCount; --i)
      if (KeyUI* k = slot(i)) k->SetNoKey();
  }
}

void CoinsUI::SetCoinsCountText(int count) {
  if (coinsText) coinsText->SetText(std::to_string(count));
}

void CoinsUI::OnSoftCoinsChanged(int currCoins, int) { SetCoinsCountText(currCoins); }

void CoinsUI::OnClickMoney() {
  if (profile) profile->AddSoftCoins(500);
}

void CoinsUI::OnEnable() {
  if (!profile) profile = CountersProfile();
  if (profile) SetCoinsCountText(profile->SoftCoins());
}

void CoinsUI::Start() {
  if (!profile) profile = CountersProfile();
  // The flag keeps a repeated Start from adding the handler twice and tells OnDestroy whether
  // there is one to remove.
  if (!profile || subscribed) return;
  profile->OnSoftCoinsChanged.Add(this, &CoinsUI::OnSoftCoinsChanged);
  subscribed = true;
}

void CoinsUI::OnDestroy() {
  if (profile && subscribed) profile->OnSoftCoinsChanged.Remove(this, &CoinsUI::OnSoftCoinsChanged);
}

}  // namespace Game::UI
