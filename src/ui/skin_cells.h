#pragma once
// The cells of the skin shop: one skin each, its picture, a selection frame, and for a
// locked skin a rewarded-video unlock ("seen/needed") and/or a purchase for coins. The two
// kinds differ only in the skin they hold and in the shop and headline they return to.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/platform/strings.h"
#include "engine/scene/component.h"

namespace engine {
class SceneObject;
namespace ui {
class Button;
class Graphic;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

namespace Skins {

class Skin;
class CharacterSkin;
class WeaponSkin;

class SkinCellUI : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> image;
  engine::Ref<engine::ui::Image> borderImage;
  engine::Ref<engine::SceneObject> selectedFX;
  engine::Color selectedBorderColor = engine::Color::FromHex(0xffd54f);
  engine::Color borderColor = engine::Color::FromHex(0x3a4060);
  engine::Ref<engine::ui::Button> Button;
  engine::Ref<engine::ui::Button> skinForAdsButton;
  engine::Ref<engine::ui::Text> adsViewCountText;
  engine::Ref<engine::ui::Button> buyButton;
  std::vector<engine::Ref<engine::ui::Graphic>> buyButtonGraphics;
  engine::Color buyButtonActiveColor = engine::Color::FromHex(0xffffff);
  engine::Color buyButtonInactiveColor = engine::Color::FromHex(0x7a7a7a);

  // The cell's skin (null for an empty cell).
  virtual Skins::Skin* skin() const = 0;

  void UpdateState();
  virtual void SetSelected(bool selected);
  void OnSkinAdded(Skins::Skin* added);
  void OnSoftCoinsChanged(int32_t currCoins, int32_t prevCoins);
  void OnClickSkinForAds();
  void SkinForAdsRewardAction();
  void OnClickBuyButton();
  void OnUnlockForAds();
  void OnPanelHidden();

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

 protected:
  void ApplySelection(bool selected);
  // Makes the skin the current one of its kind (the skin service).
  virtual void MakeCurrent() = 0;
  virtual void CloseShop() = 0;
  virtual void OpenShop() = 0;
  virtual std::string UnlockHeadline() const = 0;

 private:
  engine::Routine ShowVideoCbk();
  void Subscribe();
  bool serviceSubscribed = false;
  bool coinsSubscribed = false;
  bool panelSubscribed = false;
};

class HeroSkinUI : public SkinCellUI {
 public:
  Skins::CharacterSkin* CharacterSkin = nullptr;
  Skins::Skin* skin() const override;

 protected:
  void MakeCurrent() override;
  void CloseShop() override;
  void OpenShop() override;
  std::string UnlockHeadline() const override {
    return engine::Strings::Get("skin.hero_unlocked_banner");
  }
};

class WeaponSkinUI : public SkinCellUI {
 public:
  Skins::WeaponSkin* WeaponSkin = nullptr;
  Skins::Skin* skin() const override;
  // A weapon cell shows its selection only for an available skin.
  void SetSelected(bool selected) override;

 protected:
  void MakeCurrent() override;
  void CloseShop() override;
  void OpenShop() override;
  std::string UnlockHeadline() const override {
    return engine::Strings::Get("skin.weapon_unlocked_banner");
  }
};

}  // namespace Skins
