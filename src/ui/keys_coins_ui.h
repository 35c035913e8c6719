#pragma once
// The key slots and the coin counter on the screen.

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "engine/ui/sprite.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
class PlayerProfile;

namespace Game::UI {

class KeyUI : public engine::Component {
 public:
  engine::ui::SpritePtr noKeySprite;
  engine::ui::SpritePtr keySprite;
  engine::Ref<engine::ui::Image> image;

  // A held key: the key sprite at full opacity.
  void SetKey();
  // An empty slot: the slot sprite at 0.3 opacity.
  void SetNoKey();
};

class KeysUI : public engine::Component {
 public:
  std::vector<engine::Ref<KeyUI>> keysUI;  // slot 0 first
  float updateStateDelay = 0.4f;

  void UpdateState(int keysCount, int prevKeyCount);
  void OnKeysCountChanged(int keysCount, int prevKeyCount);
  void UpdateStateWithDelay(float delay, int keysCount, int prevKeyCount);

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

  // The profile the panel follows (the game handler's unless set before creation).
  std::shared_ptr<PlayerProfile> profile;

 private:
  engine::Routine DelayedUpdate(float delay, int keysCount, int prevKeyCount);
};

class CoinsUI : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> coinsText;
  std::shared_ptr<PlayerProfile> profile;

  void SetCoinsCountText(int count);
  void OnSoftCoinsChanged(int currCoins, int prevCoins);
  // The developer money button: 500 coins.
  void OnClickMoney();

  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed = false;
};

}  // namespace Game::UI
