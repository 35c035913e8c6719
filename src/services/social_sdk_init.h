#pragma once
// Reports every start and every return of the app to the social SDK.

#include "engine/scene/component.h"

class SocialSdkInit : public engine::Component {
 public:
  void OnCreate() override;
  void OnApplicationPause(bool paused) override;

 private:
  static void ActivateOrInit();
};
