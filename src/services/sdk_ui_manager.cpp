#include "src/services/sdk_ui_manager.h"

#include "engine/ui/button.h"
#include "engine/ui/text.h"

#include "src/services/platform_links.h"
#include "src/services/qz_sdk.h"
#include "src/services/sdk/sdks.h"
#include "src/services/services_config.h"

namespace {
engine::ui::Button& ButtonOf(engine::SceneObject& o) {
  auto* b = o.GetComponent<engine::ui::Button>();
  return b ? *b : *o.AddComponent<engine::ui::Button>();
}
}  // namespace

void SdkUIManager::Start() {
  bool storeB = QZ::Sdk::getChannel() == static_cast<int>(QZ::Channel::STORE_B);
  if (engine::ui::Text* text = kefuTxt.Get()) {
    text->SetText(QZ::Sdk::getServiceEmail());
    text->gameObject().SetActive(storeB);
  }
  if (engine::SceneObject* more = moreGame.Get()) {
    more->SetActive(storeB);
    ButtonOf(*more).onClick.Add(this, &SdkUIManager::showMoreGame);
  }
  if (engine::SceneObject* privacy = privacyBtn.Get())
    ButtonOf(*privacy).onClick.Add(this, &SdkUIManager::showPrivacy);
}

// The publisher's SDK shows its privacy page on Android only; elsewhere the control opens
// the build's privacy-policy page in the browser, so the control is never dead.
void SdkUIManager::showPrivacy() {
  if (Services::Sdks::Publisher().IsAndroid())
    QZ::Sdk::showPrivacy();
  else
    Services::UrlOpener::Open(Services::ServicesConfig::Current().privacyPolicyUrl);
}
void SdkUIManager::showMoreGame() { QZ::Sdk::showMoreGame(); }
