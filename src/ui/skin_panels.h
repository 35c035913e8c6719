#pragma once
// Builds the skin panels of a level scene: the new-skin progress panel, the after-reward
// panel with its 3D hero, the two skin shops with their preview hero, and the start
// screen's two shop buttons (shown and hidden through the level context's skinShop).

namespace engine {
class Camera;
}

namespace Skins {

class NewSkinUI;
class AfterSkinRewardUI;
class SkinShopUI;

struct SkinPanelsOptions {
  engine::Camera* mainCamera = nullptr;  // the game camera (the tagged main camera when null)
  bool showShopButtons = false;          // the start screen's shop buttons visible at once
};

struct SkinPanels {
  NewSkinUI* newSkin = nullptr;
  AfterSkinRewardUI* afterReward = nullptr;
  SkinShopUI* shop = nullptr;
};

// Needs the skin catalogue (SkinRepository::Instance); builds nothing without it.
SkinPanels BuildSkinPanels(const SkinPanelsOptions& options = {});

}  // namespace Skins
