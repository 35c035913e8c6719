#pragma once
// The full-screen panel that presents a skin just won: the 3D hero in the worn hero skin
// holding the worn weapon, rendered by its own camera into the interface, under a headline.
// The new-skin panel, the shop and the iron chest panel show it; its close control hides it.

#include <memory>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/scene/component.h"

namespace engine {
class Camera;
class Material;
class Rig;
class SceneObject;
namespace ui {
class Canvas;
class Text;
}  // namespace ui
}  // namespace engine

namespace Skins {

class CharacterSkin;
class WeaponSkin;

class AfterSkinRewardUI : public engine::Component {
 public:
  static inline engine::Ref<AfterSkinRewardUI> Instance;
  // The id of the material parameter "_Outline".
  static const int Outline;

  engine::Signal<> OnPanelHidden;

  engine::Ref<engine::SceneObject> hero;
  engine::Ref<engine::SceneObject> shadowUnderHero;
  engine::Ref<engine::Camera> heroCamera;
  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<engine::ui::Canvas> canvas;
  engine::Ref<engine::Rig> heroRender;  // the hero's body, drawn from its rig
  std::shared_ptr<engine::Material> heroMat;
  float heroOutline = 0.02f;
  engine::Ref<engine::SceneObject> weaponSlot;
  engine::Ref<engine::ui::Text> headerText;
  engine::Ref<engine::SceneObject> panel;

  void ShowPanel();
  // Presents the worn hero and weapon skins under `header` and shows the panel.
  void ShowAfterSkinReward(const std::string& header);
  void HidePanel();
  void SetActiveHeroCamera(bool active);
  void SetActiveHero(bool active);
  void SetActiveShadowUnderHero(bool active);
  void ApplyHeroSkin(CharacterSkin* skin);
  void ApplyWeaponSkin(WeaponSkin* skin);
  void SetHeaderText(const std::string& text);

  const std::shared_ptr<engine::Material>& RewardMaterial() const { return heroRewardMaterial; }

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::Material> heroRewardMaterial;
  bool restoreShopButtons = false;
};

// The canvas of a panel with its own hero camera: drawn through that camera while it is
// on (so the 3D hero stands in front of the interface), over the game otherwise.
void RenderCanvasWith(engine::ui::Canvas& canvas, engine::Camera* heroCamera,
                      engine::Camera* mainCamera, bool active);

}  // namespace Skins
