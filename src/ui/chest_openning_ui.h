#pragma once
// The chest room: a full-screen panel with a row of iron chests, opened after a completed
// stage or level while the player holds three keys. Each key opens one chest; every chest
// pays coins except one, which gives the room's best prize (a skin not owned yet, or 500
// coins when every skin is owned). When the keys run out the player may watch a rewarded
// video for three more, or leave; leaving hands on to the new-skin panel or the next stage.
// The game stays paused while the room is open.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "engine/ui/sprite.h"

#include "src/economy/chest_open_rewards.h"

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui
namespace Skins {
class Skin;
}
class PlayerProfile;

namespace Game::UI {

class IronChestUI;
class KeysUI;

class ChestOpenningUI : public engine::Component {
 public:
  // Opens or closes the room after `delay` real seconds.
  void SetActiveWithDelay(bool active, float delay);
  static inline engine::Ref<ChestOpenningUI> Instance;
  static constexpr const char* OpenNumberKey = "chestOpenNumber";
  static constexpr const char* ChestNumberKey = "chestNumber";

  // Reward plans by room number: authored entries, and generated ones appended at run time.
  std::vector<Game::Chests::ChestOpenNumberRewards> ChestOpenNumberRewards;
  engine::Ref<engine::ui::Text> chooseBoxText;
  engine::Ref<KeysUI> keysUI;
  engine::Ref<engine::ui::Button> adsGetKeysButton;
  engine::Ref<engine::SceneObject> parent;  // the room panel
  std::vector<engine::Ref<IronChestUI>> ironChestsUI;
  engine::Ref<engine::ui::Button> closePanelButton;
  engine::Ref<engine::ui::Image> bestPrizeImage;
  engine::ui::SpritePtr coinSprite;
  // The best prize drawn for the open room; null when every skin is owned.
  Skins::Skin* SkinReward = nullptr;
  // What the coin chests of a room pay, shuffled each time the room opens.
  std::vector<int32_t> Coins;
  int32_t ChestWithCoinsOpenNumber = 0;

  // The profile whose keys the room follows (the game handler's unless set before creation).
  std::shared_ptr<PlayerProfile> profile;

  // Number of the current room (-1 before the first); kept in the settings store.
  static int32_t OpenNumber();
  static void OpenNumber(int32_t value);
  // Chests opened in the current room.
  static int32_t ChestNumber();
  static void ChestNumber(int32_t value);

  void SetActivePanel(bool active);
  void SetActivePanelWithDelay(bool active, float delay);
  engine::Routine SetActivePanelWithDelayProcess(bool active, float delay);
  Skins::Skin* GetSkinReward();
  void UpdateAdsGetKeysPanelState();
  void OnKeysCountChanged(int keysCount, int prevKeyCount);
  void OnClickAdsGetKeys();
  // Runs `action` after 0.1 seconds of game time.
  engine::RoutineHandle ShowVideoCbk(std::function<void()> action);
  void AdsGetKeysRewardAction();

  // The plan of the current room, made and kept when there is none.
  Game::Chests::ChestOpenNumberRewards& CurrentRewards();
  // The next coin amount of the room (0 past the authored amounts), advancing the count.
  int32_t TakeCoinAmount();

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine ShowVideoCbkProcess(std::function<void()> action);
  void ShuffleCoins();

  bool subscribed = false;
};

}  // namespace Game::UI
