/*
 * Shows the player's health in two places, both driven by the player's OnHealthChanged event. The
 * screen panel makes one heart for each point of maximum health, fills those below the current
 * health and follows the current skin's portrait. The row of breaking hearts is built the same
 * way, but its objects stay hidden except for a short flash after a change. Both build their
 * hearts in OnCreate and reach them by index, so the lists must be filled before a health value
 * can be drawn, and both unsubscribe in OnDestroy.
 */
#include "src/ui/hearts_ui.h"

#include <algorithm>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

#include "src/game/game_handler.h"
#include "src/player/player.h"
#include "src/skins/skin_service.h"

namespace Game::UI {

using engine::Ref;

const int HeartUI::Show = engine::Animator::StringToHash("Show");
const int HeartUI::Hide = engine::Animator::StringToHash("Hide");

// Only a real change starts an animation, so IsVisible is written last, after it has been compared
// with the request. With an animator the image stays enabled on hiding, since the animation has to
// be seen; without one the image is simply switched.
void HeartUI::SetHeartVisibility(bool visible) {
  if (IsVisible && !visible) {
    PlayHideAnim();
  } else if (!IsVisible && visible) {
    if (heartImage) heartImage->SetEnabled(true);
    PlayShowAnim();
  }
  if (!animator && heartImage) heartImage->SetEnabled(visible);
  IsVisible = visible;
}

void HeartUI::PlayShowAnim() {
  if (animator) animator->SetBool(Show, true);
}

void HeartUI::PlayHideAnim() {
  // Hiding clears the same Show flag that showing sets, so the animator has one flag to follow and
  // the two states cannot both be requested.
  if (animator) animator->SetBool(Show, false);
}

void HeartUI::OnEnable() {
  if (heartImage && !animator) heartImage->SetEnabled(IsVisible);
  if (animator) animator->SetBool(Show, IsVisible);
}

namespace {
Skins::ISkinService* GameSkins() {
  GameHandler* game = GameHandler::Singleton().Get();
  return game ? game->SkinService.get() : nullptr;
}
}  // namespace

void HealthUI::OnCreate() {
  if (!player) {
    if (GameHandler* game = GameHandler::Singleton().Get()) player = game->Player;
  }
  // The hearts must exist before their visibility can be set, and the first update is made by hand
  // because the event reports later changes only.
  FillHeartsPanel();
  UpdateHeartsVisibility();
  if (player) player->OnHealthChanged.Add(this, &HealthUI::OnHealthChanged);
}

void HealthUI::OnEnable() { UpdateHeartsVisibility(); }

void HealthUI::Start() {
  UpdateCurrSkinSprite();
  if (Skins::ISkinService* skins = GameSkins()) {
    skins->OnCurrentCharacterSkinChanged().Add(this, &HealthUI::OnCurrentCharacterSkinChanged);
    // Remembered so that OnDestroy removes the handler only if Start got as far as adding it.
    skinSubscribed = true;
  }
}

void HealthUI::OnDestroy() {
  if (player) player->OnHealthChanged.Remove(this, &HealthUI::OnHealthChanged);
  if (Skins::ISkinService* skins = GameSkins(); skins && skinSubscribed)
    skins->OnCurrentCharacterSkinChanged().Remove(this, &HealthUI::OnCurrentCharacterSkinChanged);
}

void HealthUI::FillHeartsPanel() {
  hearts.clear();
  if (!player) return;
  engine::SceneObject* parent = panel ? panel.Get() : &gameObject();
  for (int i = 0; i < player->MaxHealth; ++i) {
    engine::SceneObject* copy = heartTemplate.Instantiate(parent);
    // A failed copy still takes a place as null, which keeps a heart's index equal to the health
    // point it stands for.
    hearts.push_back(copy ? copy->GetComponent<HeartUI>() : nullptr);
  }
}

void HealthUI::UpdateHeartsVisibility() {
  if (!player) return;
  int health = player->Health();
  // The bound on hearts.size() makes this harmless while the panel is still empty. With a health
  // of 2 out of 3, hearts 0 and 1 are full and heart 2 is not.
  for (int i = 0; i < player->MaxHealth && i < static_cast<int>(hearts.size()); ++i)
    if (HeartUI* h = hearts[static_cast<size_t>(i)].Get()) h->SetHeartVisibility(i < health);
}

void HealthUI::UpdateCurrSkinSprite() {
  Skins::ISkinService* skins = GameSkins();
  Skins::CharacterSkin* skin = skins ? skins->CurrentCharacterSkin() : nullptr;
  if (!currSkinImage || !skin) return;
  // A skin without a portrait of its own keeps the one shown; a missing sprite would
  // draw as a plain white square.
  engine::ui::SpritePtr portrait = engine::ui::SpriteLibrary::Default().Find(skin->IconSprite);
  if (!portrait) return;
  currSkinImage->SetSprite(std::move(portrait));
  currSkinImage->SetPreserveAspect(true);
}

// The argument is ignored and the health is read again from the player, so the player must already
// hold the new value when it raises the event.
void HealthUI::OnHealthChanged(int) { UpdateHeartsVisibility(); }

void HealthUI::OnCurrentCharacterSkinChanged(Skins::CharacterSkin*) { UpdateCurrSkinSprite(); }

void HeartbreakUI::PlayHeartbreak() {
  SetHeartVisibility(false);
  if (particleSystem) particleSystem->Play();
}

void HeartbreakUI::SetHeartVisibility(bool visible) {
  if (heartSprite) heartSprite->SetEnabled(visible);
}

// Looks at the sprite alone, so a heart inside a hidden row still counts as visible if its sprite
// is enabled.
bool HeartbreakUI::IsVisible() const { return heartSprite && heartSprite->enabled(); }

void HeartbreakUI::StopAnim() {
  if (particleSystem) particleSystem->Stop();
}

int HeartsUI::MaxHealth() const { return Player ? Player->MaxHealth : 0; }

// Gives null both for an index outside the list and for a heart whose copy failed, so callers need
// a single check.
HeartbreakUI* HeartsUI::At(int i) const {
  return i >= 0 && i < static_cast<int>(heartbreaks.size())
             ? heartbreaks[static_cast<size_t>(i)].Get()
             : nullptr;
}

void HeartsUI::OnCreate() {
  if (!Player) {
    if (GameHandler* game = GameHandler::Singleton().Get()) Player = game->Player;
  }
  heartbreaks.clear();
  for (int i = 0; i < MaxHealth(); ++i) {
    engine::SceneObject* copy = heartbreakUiTemplate.Instantiate(&gameObject());
    heartbreaks.push_back(copy ? copy->GetComponent<HeartbreakUI>() : nullptr);
  }
}

void HeartsUI::Start() {
  if (!Player) return;
  Player->OnHealthChanged.Add(this, &HeartsUI::OnHealthChanged);
  // The row starts hidden, yet its hearts are placed and switched to match the current health,
  // ready for the first flash.
  SetHeartbreaksVisibility(false);
  ArrangeHeartbreaks(Player->Health());
  UpdateHeartbreaksVisibility(Player->Health());
}

void HeartsUI::OnDestroy() {
  if (Player) Player->OnHealthChanged.Remove(this, &HeartsUI::OnHealthChanged);
}

void HeartsUI::OnHealthChanged(int health) {
  // While the flag is off the row keeps up with the health silently, without being shown or
  // starting the hide timer.
  if (!OnHealthChangedHandlerActive) {
    ArrangeHeartbreaks(health);
    UpdateHeartbreaksVisibility(health);
    return;
  }
  SetHeartbreaksVisibility(true);
  if (health == 0) {
    ArrangeHeartbreaks(0);
    UpdateHeartbreaksVisibility(0);
  } else if (VisibleHeartsCount() < health) {
    // Health has risen: running particles are stopped so that a heart coming back is not drawn
    // still breaking.
    for (const auto& h : heartbreaks)
      if (h) h->StopAnim();
    ArrangeHeartbreaks(health);
    UpdateHeartbreaksVisibility(health);
  } else {
    PlayHeartbreak(0);
    if (heartbreaks.size() > 1) std::swap(heartbreaks.front(), heartbreaks.back());
  }
  // A second change within the delay restarts the wait; otherwise the earlier timer would hide the
  // row too soon.
  if (hideWithDelaySequence) StopRoutine(hideWithDelaySequence);
  HideWithDelay(1.3f);
}

// Centres the first `health` hearts around the row's origin, 5 units apart: 3 hearts stand at -5,
// 0 and 5, and 2 hearts at -2.5 and 2.5. Zero moves nothing.
void HeartsUI::ArrangeHeartbreaks(int health) {
  for (int i = 0; i < health; ++i)
    if (HeartbreakUI* h = At(i))
      h->transform().SetLocalPosition({5.0f * i - 5.0f * (health - 1) / 2.0f, 0, 0});
}

void HeartsUI::UpdateHeartbreaksVisibility(int health) {
  for (int i = 0; i < MaxHealth(); ++i)
    if (HeartbreakUI* h = At(i)) h->SetHeartVisibility(i < health);
}

// Switches whole objects, unlike UpdateHeartbreaksVisibility, which switches sprites; the row can
// thus be hidden without forgetting which hearts are left.
void HeartsUI::SetHeartbreaksVisibility(bool visible) {
  for (const auto& h : heartbreaks)
    if (h) h->gameObject().SetActive(visible);
}

int HeartsUI::VisibleHeartsCount() const {
  return static_cast<int>(
      std::count_if(heartbreaks.begin(), heartbreaks.end(),
                    [](const Ref<HeartbreakUI>& h) { return h && h->IsVisible(); }));
}

void HeartsUI::PlayHeartbreak(int idx) {
  if (HeartbreakUI* h = At(idx)) h->PlayHeartbreak();
}

void HeartsUI::HideWithDelay(float delay) {
  hideWithDelaySequence = StartRoutine(HideWithDelayProcess(delay));
}

engine::Routine HeartsUI::HideWithDelayProcess(float delay) {
  co_await engine::Seconds{delay};
  SetHeartbreaksVisibility(false);
  // Hearts are placed again only after the row is hidden, so they do not jump in view.
  if (Player) ArrangeHeartbreaks(Player->Health());
  hideWithDelaySequence = {};
}

}  // namespace Game::UI
