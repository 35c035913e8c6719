/*
 * Dresses a preview hero in the skins being worn, sets a headline, and switches the panel, hero,
 * shadow and hero camera on or off together. OnCreate registers a small binding with the level
 * context, so code that knows only ISkinRewardPanel can reach ShowAfterSkinReward, which dresses
 * first and shows last. ShowPanel and HidePanel form a pair: the first may put the shop panel away
 * and notes it in restoreShopButtons, the second reads that note to bring it back.
 */
#include "src/ui/after_skin_reward_ui.h"

#include "engine/anim/rig.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/skins/skin.h"
#include "src/skins/skin_service.h"
#include "src/ui/hero_preview.h"
#include "src/ui/skin_shop_ui.h"

namespace Skins {

using namespace engine;

const int AfterSkinRewardUI::Outline = Material::PropertyToID("_Outline");

// The camera mode needs both `active` and a hero camera; an active panel without one falls back to
// the overlay. The hero camera is enabled exactly while `active` holds, so it does not go on
// rendering behind a hidden panel.
void RenderCanvasWith(ui::Canvas& canvas, Camera* heroCamera, Camera* mainCamera, bool active) {
  if (active && heroCamera) {
    canvas.SetRenderMode(ui::RenderMode::ScreenSpaceCamera);
    canvas.SetWorldCamera(heroCamera);
  } else {
    // The game camera draws the stage in front of any camera plane, so over play the
    // canvas is an overlay.
    canvas.SetRenderMode(ui::RenderMode::ScreenSpaceOverlay);
    canvas.SetWorldCamera(mainCamera);
  }
  if (heroCamera) heroCamera->SetEnabled(active);
}

namespace {
class SkinRewardBinding final : public ISkinRewardPanel {
 public:
  explicit SkinRewardBinding(AfterSkinRewardUI& ui) : ui_(ui) {}
  void ShowAfterSkinReward(const std::string& header) override { ui_.ShowAfterSkinReward(header); }

 private:
  // A plain reference, so the binding must not be used after the panel is gone.
  AfterSkinRewardUI& ui_;
};
}  // namespace

void AfterSkinRewardUI::OnCreate() {
  // A component that fails the claim stops here and leaves the level context's binding as it was.
  if (!ClaimSingleInstance(this, Instance)) return;
  // The iron chest panel presents its skin here: the worn skins under its headline.
  LevelContext::Of().skinReward.Own(std::make_unique<SkinRewardBinding>(*this), this);
}

void AfterSkinRewardUI::ShowAfterSkinReward(const std::string& header) {
  GameHandler* game = GameHandler::Singleton().Get();
  // Without a game handler or skin service the hero keeps what it was last dressed in, and the
  // panel still opens.
  if (ISkinService* service = game ? game->SkinService.get() : nullptr) {
    ApplyHeroSkin(service->CurrentCharacterSkin());
    ApplyWeaponSkin(service->CurrentWeaponSkin());
  }
  SetHeaderText(header);
  ShowPanel();
}

void AfterSkinRewardUI::OnDestroy() {
  // Only the registered instance clears the reference; the end of a duplicate leaves it alone.
  if (Instance.Get() == this) Instance = nullptr;
}

void AfterSkinRewardUI::Start() {
  // The outline is set on a Material object of the panel's own, not on the shared heroMat.
  heroRewardMaterial =
      std::make_shared<Material>(heroMat ? *heroMat : Material("mat_player_reward"));
  heroRewardMaterial->SetFloat(Outline, heroOutline);
  // The hero's parts keep their own colours; each takes the panel's outline.
  if (heroRender)
    for (MeshRenderer* r : heroRender->gameObject().GetComponentsInChildren<MeshRenderer>(true))
      if (Material* m = r->material()) m->SetFloat(Outline, heroOutline);
}

void AfterSkinRewardUI::ShowPanel() {
  // Interface drawn over the game stays over a camera-drawn panel: the start screen's shop
  // buttons step aside while the panel is up.
  if (SkinShopUI* shop = SkinShopUI::Instance.Get();
      shop && shop->skinShopPanel && shop->skinShopPanel->activeSelf()) {
    shop->SetActiveSkinShopPanel(false);
    // Set only when the shop panel was really open, so hiding never opens a shop that was closed.
    // A second ShowPanel finds the shop inactive and leaves the flag standing.
    restoreShopButtons = true;
  }
  SetActiveHeroCamera(true);
  SetActiveHero(true);
  SetActiveShadowUnderHero(true);
  if (panel) panel->SetActive(true);
}

void AfterSkinRewardUI::HidePanel() {
  SetActiveHeroCamera(false);
  SetActiveHero(false);
  SetActiveShadowUnderHero(false);
  if (panel) panel->SetActive(false);
  if (restoreShopButtons)
    if (SkinShopUI* shop = SkinShopUI::Instance.Get()) shop->SetActiveSkinShopPanel(true);
  restoreShopButtons = false;
  // Raised last, with the shop back and the flag cleared, so a listener can show the panel again
  // at once.
  if (!OnPanelHidden.Empty()) OnPanelHidden();
}

void AfterSkinRewardUI::SetActiveHeroCamera(bool active) {
  if (canvas)
    RenderCanvasWith(*canvas, heroCamera.Get(), mainCamera ? mainCamera.Get() : Camera::main(),
                     active);
  else if (heroCamera)
    heroCamera->SetEnabled(active);
}

void AfterSkinRewardUI::SetActiveHero(bool active) {
  if (hero) hero->SetActive(active);
}

void AfterSkinRewardUI::SetActiveShadowUnderHero(bool active) {
  if (shadowUnderHero) shadowUnderHero->SetActive(active);
}

void AfterSkinRewardUI::ApplyHeroSkin(CharacterSkin* skin) {
  if (!skin || !heroRender) return;
  DressPreviewHero(*heroRender, *skin, heroOutline);
}

void AfterSkinRewardUI::ApplyWeaponSkin(WeaponSkin* skin) {
  if (!skin || !weaponSlot) return;
  PlaceWeaponInSlot(*weaponSlot, *skin, heroOutline);
}

void AfterSkinRewardUI::SetHeaderText(const std::string& text) {
  if (headerText) headerText->SetText(text);
}

}  // namespace Skins
