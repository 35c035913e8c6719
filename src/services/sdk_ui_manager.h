#pragma once
// The publisher's extras on a menu screen: the customer-service address and the
// more-games button (shown only on the STORE_B channel) and the privacy button (the
// publisher's page on Android, the build's privacy-policy page elsewhere).

#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace engine::ui {
class Text;
}

class SdkUIManager : public engine::Component {
 public:
  // Authored; any of them may be absent.
  engine::Ref<engine::ui::Text> kefuTxt;
  engine::Ref<engine::SceneObject> moreGame;
  engine::Ref<engine::SceneObject> privacyBtn;

  void Start() override;
  void showPrivacy();
  void showMoreGame();
};
