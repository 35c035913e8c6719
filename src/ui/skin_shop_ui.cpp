/*
 * Runs two paged skin shops that share one preview hero. Start reads the worn skins from the skin
 * service, wires the cells, marks the worn ones, makes the page dots, picks the page that holds
 * each selected cell and dresses the player. After that a click on an unlocked cell updates the
 * preview, the player, the service and the selection, while swipes move the current page index.
 * Applying a skin and selecting a cell are separate steps: the first changes the preview, the
 * second the highlighted cell.
 */
#include "src/ui/skin_shop_ui.h"

#include "engine/anim/rig.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/player/player.h"
#include "src/skins/skin.h"
#include "src/skins/skin_service.h"
#include "src/ui/after_skin_reward_ui.h"
#include "src/ui/hero_preview.h"
#include "src/ui/skin_cells.h"

namespace Skins {

using namespace engine;

const int SkinShopUI::heroOutline = Material::PropertyToID("_Outline");

namespace {

// Gives null while there is no game handler, so callers test the result before using it.
ISkinService* ShopService() {
  GameHandler* gh = GameHandler::Singleton().Get();
  return gh ? gh->SkinService.get() : nullptr;
}

::Player* ThePlayer() {
  GameHandler* gh = GameHandler::Singleton().Get();
  return gh ? gh->Player.Get() : nullptr;
}

// Finds the page by comparing cell pointers, and gives -1 for a null cell or one that is on no
// page. With two pages of three cells, the first cell of the second page gives 1.
template <class Cell, class Pages>
int PageOf(const Pages& pages, const Cell* cell) {
  if (!cell) return -1;
  for (size_t i = 0; i < pages.size(); ++i)
    for (const auto& c : pages[i].Skins)
      if (c.Get() == cell) return static_cast<int>(i);
  return -1;
}

// The list gets one entry per page even when a copy or its image is missing. That entry stays
// null, so dot i still belongs to page i and ShowPage can skip it.
void MakeDots(std::vector<Ref<ui::Image>>& dots, size_t pages, const Template& dot,
              SceneObject* parent, const Color& colour) {
  dots.assign(pages, nullptr);
  for (size_t i = 0; i < pages; ++i) {
    SceneObject* copy = dot.Instantiate(parent);
    ui::Image* image = copy ? copy->GetComponent<ui::Image>() : nullptr;
    if (image) image->SetColor(colour);
    dots[i] = image;
  }
}

// Pages and dots are walked separately, so their lists need not be equally long. With three pages
// and idx 1, page 1 is active, pages 0 and 2 are hidden and dot 1 takes the active colour.
void ShowPage(const std::vector<Ref<SceneObject>>& pages, const std::vector<Ref<ui::Image>>& dots,
              int idx, const Color& active, const Color& inactive) {
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i]) pages[i]->SetActive(static_cast<int>(i) == idx);
  for (size_t i = 0; i < dots.size(); ++i)
    if (dots[i]) dots[i]->SetColor(static_cast<int>(i) == idx ? active : inactive);
}

// With three pages, index 0 hides the left arrows, index 2 hides the right ones and index 1 shows
// both.
void UpdateArrows(const std::vector<Ref<SceneObject>>& left,
                  const std::vector<Ref<SceneObject>>& right, int idx, int pageCount) {
  bool showLeft = true, showRight = true;
  if (idx == 0)
    showLeft = false;
  else if (idx == pageCount - 1)
    showRight = false;
  for (const auto& a : left)
    if (a) a->SetActive(showLeft);
  for (const auto& a : right)
    if (a) a->SetActive(showRight);
}

// Lets the level context show the start screen's shop buttons through an interface. It keeps a
// plain reference, so it must not be used after the SkinShopUI is gone.
class SkinShopBinding final : public ISkinShopPanel {
 public:
  explicit SkinShopBinding(SkinShopUI& ui) : ui_(ui) {}
  void SetActiveSkinShopPanel(bool on) override { ui_.SetActiveSkinShopPanel(on); }

 private:
  SkinShopUI& ui_;
};

}  // namespace

void SkinShopUI::OnCreate() {
  // When the claim fails, this component neither subscribes to swipes nor replaces the binding in
  // the level context.
  if (!ClaimSingleInstance(this, Instance)) return;
  // Null placeholders match the page count until Start makes the dots; ShowPage passes over them.
  heroPagesIcon.assign(heroPages.size(), nullptr);
  weaponPagesIcon.assign(weaponPages.size(), nullptr);
  if (HeroPointerHandler)
    HeroPointerHandler->OnSwipe.Add(this, &SkinShopUI::HeroPointerHandlerOnSwipe);
  if (WeaponPointerHandler)
    WeaponPointerHandler->OnSwipe.Add(this, &SkinShopUI::WeaponPointerHandlerOnSwipe);
  LevelContext::Of().skinShop.Own(std::make_unique<SkinShopBinding>(*this), this);
}

// The preview changes even if the skin is locked or no cell holds it, because only the selection
// step checks that. A null skin fails both casts and changes nothing.
void SkinShopUI::ApplyShopSkin(Skins::Skin* skin) {
  if (auto* heroSkin = dynamic_cast<Skins::CharacterSkin*>(skin)) {
    ApplyCharacterSkin(heroSkin);
    SelectCharacterSkin(heroSkin);
  } else if (auto* weaponSkin = dynamic_cast<Skins::WeaponSkin*>(skin)) {
    ApplyWeaponSkin(weaponSkin);
    SelectWeaponSkin(weaponSkin);
  }
}

void SkinShopUI::OnDestroy() {
  // The test keeps a duplicate that lost the claim from clearing the reference to the live shop.
  if (Instance.Get() == this) Instance = nullptr;
}

void SkinShopUI::Start() {
  heroShopMaterial =
      std::make_shared<Material>(heroMaterial ? *heroMaterial : Material("mat_player_shop"));
  heroShopMaterial->SetFloat(heroOutline, heroMatOutline);
  if (ISkinService* service = ShopService()) {
    currentCharacterSkin = service->CurrentCharacterSkin();
    currentWeaponSkin = service->CurrentWeaponSkin();
  }
  // The click handlers capture references and test them on each click, rather than relying on a
  // raw this pointer.
  Ref<SkinShopUI> self = this;
  for (const auto& cell : heroSkinsUI)
    if (cell && cell->Button)
      cell->Button->onClick.Add([self, cell] {
        if (self && cell) self->OnClickHeroSkinButton(cell.Get());
      });
  for (const auto& cell : weaponSkinsUI)
    if (cell && cell->Button)
      cell->Button->onClick.Add([self, cell] {
        if (self && cell) self->OnClickWeaponSkinButton(cell.Get());
      });
  // Selection has to come before the pages are set, because PageOf below looks for the selected
  // cells.
  SelectCharacterSkin(currentCharacterSkin);
  SelectWeaponSkin(currentWeaponSkin);

  MakeDots(heroPagesIcon, heroPages.size(), pageIconTemplate, heroPagesIconParent.Get(),
           inactivePageIconColor);
  ApplyCharacterSkin(currentCharacterSkin);
  MakeDots(weaponPagesIcon, weaponPages.size(), pageIconTemplate, weaponPagesIconParent.Get(),
           inactivePageIconColor);
  ApplyWeaponSkin(currentWeaponSkin);

  // The dots must exist by now so that ShowPage can colour the active one. With no selected cell
  // PageOf gives -1, which becomes page 0.
  SetHeroCurrentPage(std::max(0, PageOf(pagesHeroSkins, currentCharacterSkinUI.Get())));
  SetWeaponCurrentPage(std::max(0, PageOf(pagesWeaponSkins, currentWeaponSkinUI.Get())));

  if (::Player* player = ThePlayer()) {
    player->ApplySkin(currentCharacterSkin);
    player->ApplyWeaponSkin(currentWeaponSkin);
  }
}

// The skin is recorded even when it is null or there is no preview rig; the preview then keeps its
// look. Neither the player nor the service is touched here.
void SkinShopUI::ApplyCharacterSkin(Skins::CharacterSkin* skin) {
  currentCharacterSkin = skin;
  if (skin && heroRender) DressPreviewHero(*heroRender, *skin, heroMatOutline);
}

void SkinShopUI::ApplyWeaponSkin(Skins::WeaponSkin* skin) {
  currentWeaponSkin = skin;
  if (skin && weaponSlot) PlaceWeaponInSlot(*weaponSlot, *skin, heroMatOutline);
}

// A null, empty or locked cell leaves the old selection in place. The old cell is cleared before
// the new one is marked, so selecting the same cell twice still ends with it marked.
void SkinShopUI::SelectCharacterSkin(HeroSkinUI* cell) {
  if (!cell || !cell->CharacterSkin || !cell->CharacterSkin->Available) return;
  if (HeroSkinUI* prev = currentCharacterSkinUI.Get()) prev->SetSelected(false);
  currentCharacterSkinUI = cell;
  cell->SetSelected(true);
}

void SkinShopUI::SelectWeaponSkin(WeaponSkinUI* cell) {
  if (!cell || !cell->WeaponSkin || !cell->WeaponSkin->Available) return;
  if (WeaponSkinUI* prev = currentWeaponSkinUI.Get()) prev->SetSelected(false);
  currentWeaponSkinUI = cell;
  cell->SetSelected(true);
}

// Only the first cell with this skin is tried, and the call inside resolves to the cell overload.
// If no cell matches, or the match is locked, the selection stays as it was.
void SkinShopUI::SelectCharacterSkin(Skins::CharacterSkin* skin) {
  for (const auto& cell : heroSkinsUI)
    if (cell && cell->CharacterSkin == skin) return SelectCharacterSkin(cell.Get());
}

void SkinShopUI::SelectWeaponSkin(Skins::WeaponSkin* skin) {
  for (const auto& cell : weaponSkinsUI)
    if (cell && cell->WeaponSkin == skin) return SelectWeaponSkin(cell.Get());
}

// Availability is tested up front, so a click on a locked cell changes no preview, player or
// service and makes no sound.
void SkinShopUI::OnClickHeroSkinButton(HeroSkinUI* cell) {
  if (!cell || !cell->CharacterSkin || !cell->CharacterSkin->Available) return;
  ApplyCharacterSkin(cell->CharacterSkin);
  if (::Player* player = ThePlayer()) player->ApplySkin(cell->CharacterSkin);
  if (ISkinService* service = ShopService()) service->CurrentCharacterSkin(cell->CharacterSkin);
  LevelContext::Of().audio->PlayClickButtonSound();
  SelectCharacterSkin(cell);
}

void SkinShopUI::OnClickWeaponSkinButton(WeaponSkinUI* cell) {
  if (!cell || !cell->WeaponSkin || !cell->WeaponSkin->Available) return;
  ApplyWeaponSkin(cell->WeaponSkin);
  if (::Player* player = ThePlayer()) player->ApplyWeaponSkin(cell->WeaponSkin);
  if (ISkinService* service = ShopService()) service->CurrentWeaponSkin(cell->WeaponSkin);
  LevelContext::Of().audio->PlayClickButtonSound();
  SelectWeaponSkin(cell);
}

// An index out of range is ignored, so NextHeroPage on the last page does nothing. The index is
// stored first because UpdateHeroSkinsArrows reads the field, not the argument.
void SkinShopUI::SetHeroCurrentPage(int idx) {
  if (idx < 0 || idx >= static_cast<int>(heroPages.size())) return;
  heroCurrentPageIdx = idx;
  UpdateHeroSkinsArrows();
  ShowPage(heroPages, heroPagesIcon, idx, activePageIconColor, inactivePageIconColor);
}

void SkinShopUI::SetWeaponCurrentPage(int idx) {
  if (idx < 0 || idx >= static_cast<int>(weaponPages.size())) return;
  weaponCurrentPageIdx = idx;
  UpdateWeaponSkinsArrows();
  ShowPage(weaponPages, weaponPagesIcon, idx, activePageIconColor, inactivePageIconColor);
}

void SkinShopUI::UpdateHeroSkinsArrows() {
  UpdateArrows(leftArrowsHeroSkins, rightArrowsHeroSkins, heroCurrentPageIdx,
               static_cast<int>(heroPages.size()));
}

void SkinShopUI::UpdateWeaponSkinsArrows() {
  UpdateArrows(leftArrowsWeaponSkins, rightArrowsWeaponSkins, weaponCurrentPageIdx,
               static_cast<int>(weaponPages.size()));
}

// A right swipe goes to the next page, any other direction to the previous one. The range is
// tested before the sound, so a swipe past the end is silent: with three pages and index 2, the
// target 3 returns here.
void SkinShopUI::HeroPointerHandlerOnSwipe(Dir dir) {
  int target = heroCurrentPageIdx + (dir == Dir::Right ? 1 : -1);
  if (target < 0 || target >= static_cast<int>(heroPages.size())) return;
  LevelContext::Of().audio->PlayClickButtonSound();
  SetHeroCurrentPage(target);
}

void SkinShopUI::WeaponPointerHandlerOnSwipe(Dir dir) {
  int target = weaponCurrentPageIdx + (dir == Dir::Right ? 1 : -1);
  if (target < 0 || target >= static_cast<int>(weaponPages.size())) return;
  LevelContext::Of().audio->PlayClickButtonSound();
  SetWeaponCurrentPage(target);
}

void SkinShopUI::OpenHeroesSkinShop() {
  SetActiveHeroCamera(true);
  SetActiveHero(true);
  SetActiveShadowUnderHero(true);
  if (heroesSkinShopPanel) heroesSkinShopPanel->SetActive(true);
}

// The camera, hero and shadow also serve the weapon shop. When switching shops, close the old one
// before opening the new one, or this call hides the new shop's preview.
void SkinShopUI::CloseHeroesSkinShop() {
  SetActiveHeroCamera(false);
  SetActiveHero(false);
  SetActiveShadowUnderHero(false);
  if (heroesSkinShopPanel) heroesSkinShopPanel->SetActive(false);
}

void SkinShopUI::OpenWeaponsSkinShop() {
  SetActiveHeroCamera(true);
  SetActiveHero(true);
  SetActiveShadowUnderHero(true);
  if (weaponsSkinShopPanel) weaponsSkinShopPanel->SetActive(true);
}

void SkinShopUI::CloseWeaponsSkinShop() {
  SetActiveHeroCamera(false);
  SetActiveHero(false);
  SetActiveShadowUnderHero(false);
  if (weaponsSkinShopPanel) weaponsSkinShopPanel->SetActive(false);
}

// With a canvas, the switch between the two cameras is left to RenderCanvasWith. Without one, only
// the preview camera is turned on or off.
void SkinShopUI::SetActiveHeroCamera(bool active) {
  Camera* main = mainCamera ? mainCamera.Get() : Camera::main();
  if (canvas)
    RenderCanvasWith(*canvas, heroesCamera.Get(), main, active);
  else if (heroesCamera)
    heroesCamera->SetEnabled(active);
}

void SkinShopUI::SetActiveHero(bool active) {
  if (hero) hero->SetActive(active);
}

void SkinShopUI::SetActiveShadowUnderHero(bool active) {
  if (shadowUnderHero) shadowUnderHero->SetActive(active);
}

// Affects the start screen's shop buttons only; the hero and weapon panels have their own open and
// close methods.
void SkinShopUI::SetActiveSkinShopPanel(bool active) {
  if (skinShopPanel) skinShopPanel->SetActive(active);
}

}  // namespace Skins
