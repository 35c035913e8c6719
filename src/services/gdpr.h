#pragma once
// The player's consent to personalised advertising: the consent window (an accept button
// and a link to the privacy-policy page) and the stored answer, which is passed on to the
// ad-mediation SDK. Once given, consent stays given, across runs.

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

class GDPR : public engine::Component {
 public:
  static inline const std::string GDPRAcceptedKey = "gdpr_accepted";

  // The authored consent window.
  engine::Ref<engine::SceneObject> gdprWindow;

  // Stored under "gdpr_accepted" as 1 or 0; any non-zero value reads as accepted.
  bool IsGDPRAccepted() const;
  void SetIsGDPRAccepted(bool accepted);

  void SetActiveWindow(bool state);
  void OnClickAcceptButton();
  void AcceptGDPR();
  void OpenPrivacyPolicyLink();

  // The interface's click sound, installed by the start-up wiring (the audio manager).
  static void SetClickSound(std::function<void()> play);
};
