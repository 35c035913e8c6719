#pragma once
// One chest of the chest room: tapped while the player holds a key, it spends the key, takes
// its reward from the room's plan (by how many chests were opened before, not by which chest
// this is), opens, and shows what it held: coins, paid at once, or a skin, unlocked, worn and
// presented on the after-reward panel.

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "engine/ui/sprite.h"

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
namespace Skins {
class Skin;
}
namespace Game::Chests {
class Chest;
class ChestItem;
class IronChest;
}  // namespace Game::Chests

namespace Game::UI {

class ChestOpenningUI;

class IronChestUI : public engine::Component {
 public:
  engine::ui::SpritePtr openedSprite;  // the chest's art; the panel itself switches objects
  engine::ui::SpritePtr closedSprite;
  engine::Ref<engine::ui::Image> image;  // the closed chest
  engine::Ref<engine::SceneObject> openedStatePanel;
  engine::Ref<engine::SceneObject> coinsItemOpenedState;
  engine::Ref<engine::ui::Text> coinsItemText;
  engine::Ref<engine::SceneObject> skinItemOpenedState;
  engine::Ref<engine::ui::Image> skinItemImage;
  engine::Ref<ChestOpenningUI> chestOpenningUi;  // found in the scene when created

  Game::Chests::IronChest* IronChest() const;
  // Binds the panel to a chest and follows its opening.
  void IronChest(Game::Chests::IronChest* chest);
  bool IsOpened() const { return isOpened; }

  void OnClickChest();
  void OnOpened(Game::Chests::Chest* chest, Game::Chests::ChestItem* chestItem);
  void OnUnlockSkin(Skins::Skin* skin);
  void SetClosedState();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Subscribe();
  void Unsubscribe();
  engine::Routine PopOpen();

  engine::Ref<Game::Chests::IronChest> ironChest;
  bool isOpened = false;
  bool subscribed = false;
};

// The picture of a skin: its own sprite, or the generic hero or weapon prize when the
// catalogue names none the atlas holds.
engine::ui::SpritePtr SkinPicture(const Skins::Skin& skin);
// The after-reward headline for a skin: "新的 角色 解锁!" or "新的 武器 解锁!".
std::string SkinUnlockedHeader(const Skins::Skin& skin);

}  // namespace Game::UI
