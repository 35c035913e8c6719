#pragma once
// The interface pieces of the services: the full-screen stand-in advert of the desktop
// SDKs, and the consent window.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/scene/scene_object.h"

#include "src/services/sdk/ad_simulation.h"

class GDPR;

namespace engine::ui {
class Button;
}

namespace Services {

// A dark full-screen panel over everything, naming what is "playing", with a close
// control. Built on first use and kept across scene changes.
class StandInAdvertOverlay : public IStandInPresenter {
 public:
  void Show(std::string_view kind, std::function<void()> onClose) override;
  void Hide() override;

  bool visible() const;
  // The close control (null before the first Show).
  engine::ui::Button* closeButton() const;

 private:
  void Build();
  engine::Ref<engine::SceneObject> root_;
  engine::Ref<engine::SceneObject> label_;
  engine::Ref<engine::ui::Button> close_;
  std::function<void()> onClose_;
};

struct ConsentWindow {
  engine::SceneObject* window = nullptr;  // hidden until the advertising service shows it
  engine::ui::Button* accept = nullptr;
  engine::ui::Button* privacy = nullptr;
};

// Builds the consent window under `gdpr`'s object and binds its controls to it.
ConsentWindow BuildConsentWindow(GDPR& gdpr);

}  // namespace Services
