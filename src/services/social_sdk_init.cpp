/*
 * Activates the social SDK on creation and on each resume, initialising it first if needed and
 * activating from the completion callback.
 */
#include "src/services/social_sdk_init.h"

#include "src/services/sdk/sdks.h"

void SocialSdkInit::OnCreate() { ActivateOrInit(); }

void SocialSdkInit::OnApplicationPause(bool paused) {
  if (!paused) ActivateOrInit();
}

void SocialSdkInit::ActivateOrInit() {
  auto& sdk = Services::Sdks::Social();
  if (sdk.IsInitialized())
    sdk.ActivateApp();
  else
    sdk.Init([] { Services::Sdks::Social().ActivateApp(); });
}
