#pragma once
// The ninja's health as hearts: the panel on the screen with the hero's portrait, and the
// row above the ninja that flashes on every change and shows a lost heart breaking.

#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/templates.h"

namespace engine {
class Animator;
class ParticleSystem;
class SpriteRenderer;
class Transform;
namespace ui {
class Image;
}
}  // namespace engine
class Player;
namespace Skins {
class CharacterSkin;
}

namespace Game::UI {

class HeartUI : public engine::Component {
 public:
  static const int Show;
  static const int Hide;

  engine::Ref<engine::ui::Image> noHeartImage;
  engine::Ref<engine::ui::Image> heartImage;
  engine::Ref<engine::Animator> animator;  // may be absent
  bool IsVisible = true;

  void SetHeartVisibility(bool visible);
  void PlayShowAnim();
  void PlayHideAnim();
  // Re-synchronises the full heart with IsVisible.
  void OnEnable() override;
};

class HealthUI : public engine::Component {
 public:
  engine::Ref<::Player> player;
  engine::Template heartTemplate;  // a HeartUI
  engine::Ref<engine::SceneObject> panel;
  std::vector<engine::Ref<HeartUI>> hearts;
  engine::Ref<engine::ui::Image> currSkinImage;

  void UpdateHeartsVisibility();
  void FillHeartsPanel();
  void UpdateCurrSkinSprite();
  void OnHealthChanged(int health);
  void OnCurrentCharacterSkinChanged(Skins::CharacterSkin* skin);

  void OnCreate() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool skinSubscribed = false;
};

class HeartbreakUI : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> heartSprite;
  engine::Ref<engine::ParticleSystem> particleSystem;

  void PlayHeartbreak();
  void SetHeartVisibility(bool visible);
  bool IsVisible() const;
  void StopAnim();
};

class HeartsUI : public engine::Component {
 public:
  engine::Ref<::Player> Player;
  engine::Template heartbreakUiTemplate;  // a HeartbreakUI
  std::vector<engine::Ref<HeartbreakUI>> heartbreaks;
  bool OnHealthChangedHandlerActive = false;

  void OnHealthChanged(int health);
  void ArrangeHeartbreaks(int health);
  void UpdateHeartbreaksVisibility(int health);
  void SetHeartbreaksVisibility(bool visible);
  int VisibleHeartsCount() const;
  void PlayHeartbreak(int idx);
  void HideWithDelay(float delay);

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine HideWithDelayProcess(float delay);
  HeartbreakUI* At(int i) const;
  int MaxHealth() const;

  engine::RoutineHandle hideWithDelaySequence;
};

}  // namespace Game::UI
