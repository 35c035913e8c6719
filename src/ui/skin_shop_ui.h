#pragma once
// The two skin shops of the start screen, hero skins and weapon skins: pages of cells that
// the player flips with arrows or by swiping, and a 3D preview of the hero wearing the
// selected skins, rendered by its own camera into the interface. Tapping an unlocked cell
// wears its skin; locked cells unlock for videos or coins (see skin_cells.h).

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/templates.h"

#include "src/ui/pointer_handler.h"
#include "src/ui/skin_cells.h"

namespace engine {
class Camera;
class Material;
class Rig;
class SceneObject;
namespace ui {
class Canvas;
class Image;
}  // namespace ui
}  // namespace engine

namespace Skins {

class CharacterSkin;
class WeaponSkin;
struct PageHeroSkins {
  engine::Ref<engine::SceneObject> Page;
  std::vector<engine::Ref<HeroSkinUI>> Skins;
};

struct PageWeaponSkins {
  engine::Ref<engine::SceneObject> Page;
  std::vector<engine::Ref<WeaponSkinUI>> Skins;
};

class SkinShopUI : public engine::Component {
 public:
  static inline engine::Ref<SkinShopUI> Instance;
  // The id of the material parameter "_Outline".
  static const int heroOutline;

  engine::Ref<engine::SceneObject> hero;
  engine::Ref<engine::SceneObject> shadowUnderHero;
  engine::Ref<engine::SceneObject> heroesSkinShopPanel;
  engine::Ref<engine::SceneObject> weaponsSkinShopPanel;
  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<engine::Camera> heroesCamera;
  engine::Ref<engine::ui::Canvas> canvas;
  engine::Ref<engine::Rig> heroRender;
  std::shared_ptr<engine::Material> heroMaterial;
  float heroMatOutline = 0.02f;
  std::vector<engine::Ref<engine::SceneObject>> heroPages;
  std::vector<engine::Ref<engine::SceneObject>> weaponPages;
  std::vector<engine::Ref<engine::ui::Image>> heroPagesIcon;
  std::vector<engine::Ref<engine::ui::Image>> weaponPagesIcon;
  engine::Ref<engine::SceneObject> heroPagesIconParent;
  engine::Ref<engine::SceneObject> weaponPagesIconParent;
  engine::Template pageIconTemplate;  // an image
  engine::Color activePageIconColor = engine::Color::FromHex(0xffd54f);
  engine::Color inactivePageIconColor = engine::Color::FromHex(0x5a6080);
  engine::Ref<Skins::HeroPointerHandler> HeroPointerHandler;
  engine::Ref<Skins::WeaponPointerHandler> WeaponPointerHandler;
  engine::Ref<engine::SceneObject> weaponSlot;
  engine::Ref<engine::SceneObject> skinShopPanel;  // the start screen's two shop buttons
  std::vector<engine::Ref<HeroSkinUI>> heroSkinsUI;
  std::vector<engine::Ref<WeaponSkinUI>> weaponSkinsUI;
  std::vector<PageWeaponSkins> pagesWeaponSkins;
  std::vector<PageHeroSkins> pagesHeroSkins;
  std::vector<engine::Ref<engine::SceneObject>> leftArrowsHeroSkins;
  std::vector<engine::Ref<engine::SceneObject>> rightArrowsHeroSkins;
  std::vector<engine::Ref<engine::SceneObject>> leftArrowsWeaponSkins;
  std::vector<engine::Ref<engine::SceneObject>> rightArrowsWeaponSkins;

  Skins::CharacterSkin* CurrentCharacterSkin() const { return currentCharacterSkin; }
  Skins::WeaponSkin* CurrentWeaponSkin() const { return currentWeaponSkin; }
  int HeroCurrentPage() const { return heroCurrentPageIdx; }
  int WeaponCurrentPage() const { return weaponCurrentPageIdx; }
  HeroSkinUI* SelectedHeroCell() const { return currentCharacterSkinUI.Get(); }
  WeaponSkinUI* SelectedWeaponCell() const { return currentWeaponSkinUI.Get(); }

  void SelectCharacterSkin(HeroSkinUI* cell);
  void SelectWeaponSkin(WeaponSkinUI* cell);
  void SelectCharacterSkin(Skins::CharacterSkin* skin);
  void SelectWeaponSkin(Skins::WeaponSkin* skin);
  void ApplyCharacterSkin(Skins::CharacterSkin* skin);
  void ApplyWeaponSkin(Skins::WeaponSkin* skin);
  void SetHeroCurrentPage(int idx);
  void SetWeaponCurrentPage(int idx);
  void NextHeroPage() { SetHeroCurrentPage(heroCurrentPageIdx + 1); }
  void PrevHeroPage() { SetHeroCurrentPage(heroCurrentPageIdx - 1); }
  void NextWeaponPage() { SetWeaponCurrentPage(weaponCurrentPageIdx + 1); }
  void PrevWeaponPage() { SetWeaponCurrentPage(weaponCurrentPageIdx - 1); }
  void UpdateHeroSkinsArrows();
  void UpdateWeaponSkinsArrows();
  void OpenHeroesSkinShop();
  void CloseHeroesSkinShop();
  void OpenWeaponsSkinShop();
  void CloseWeaponsSkinShop();
  void SetActiveHeroCamera(bool active);
  void SetActiveHero(bool active);
  void SetActiveShadowUnderHero(bool active);
  void SetActiveSkinShopPanel(bool active);
  // Puts a skin on the preview (hero or weapon, by its kind) and selects its cell.
  void ApplyShopSkin(Skins::Skin* skin);
  void OnClickHeroSkinButton(HeroSkinUI* cell);
  void OnClickWeaponSkinButton(WeaponSkinUI* cell);
  void HeroPointerHandlerOnSwipe(Dir dir);
  void WeaponPointerHandlerOnSwipe(Dir dir);

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

 private:
  Skins::CharacterSkin* currentCharacterSkin = nullptr;
  Skins::WeaponSkin* currentWeaponSkin = nullptr;
  int heroCurrentPageIdx = 0;
  int weaponCurrentPageIdx = 0;
  engine::Ref<HeroSkinUI> currentCharacterSkinUI;
  engine::Ref<WeaponSkinUI> currentWeaponSkinUI;
  std::shared_ptr<engine::Material> heroShopMaterial;
};

}  // namespace Skins
