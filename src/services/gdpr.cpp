/*
 * Stores the player's GDPR acceptance in the preferences and runs the consent window. The accept
 * button plays the click sound, records the acceptance, tells the ad SDK and then hides the
 * window.
 */
#include "src/services/gdpr.h"

#include "engine/platform/settings_store.h"

#include "src/services/platform_links.h"
#include "src/services/sdk/sdks.h"
#include "src/services/services_config.h"

namespace {
std::function<void()>& clickSound() {
  static std::function<void()> play;
  return play;
}
}  // namespace

bool GDPR::IsGDPRAccepted() const { return engine::Prefs::GetInt(GDPRAcceptedKey, 0) != 0; }

void GDPR::SetIsGDPRAccepted(bool accepted) {
  engine::Prefs::SetInt(GDPRAcceptedKey, accepted ? 1 : 0);
  // Saved at once, so the answer doesn't wait for a later save.
  engine::Prefs::Save();
}

void GDPR::SetActiveWindow(bool state) {
  if (gdprWindow) gdprWindow->SetActive(state);
}

void GDPR::OnClickAcceptButton() {
  if (clickSound()) clickSound()();
  AcceptGDPR();
  SetActiveWindow(false);
}

void GDPR::AcceptGDPR() {
  // A repeated accept neither writes the preference nor notifies the SDK again.
  if (IsGDPRAccepted()) return;
  SetIsGDPRAccepted(true);
  Services::Sdks::AdMediation().SetHasUserConsent(true);
}

void GDPR::SetClickSound(std::function<void()> play) { clickSound() = std::move(play); }

void GDPR::OpenPrivacyPolicyLink() {
  Services::UrlOpener::Open(Services::ServicesConfig::Current().privacyPolicyUrl);
}
