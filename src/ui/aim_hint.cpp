#include "src/ui/aim_hint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/strings.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include "src/game/game_events.h"
#include "src/player/drag_to_aim.h"
#include "src/player/hover_jump.h"
#include "src/player/player.h"
#include "src/player/player_state_controller.h"
#include "src/ui/widget_kit.h"

namespace Game::UI {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;

namespace {

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Between the play displays (0) and the start screen and menus (10): the start screen
// covers the hint, and the hint covers nothing that can be pressed.
constexpr int kHintOrder = 5;
constexpr int kDots = 7;
const Color kDotColour = Color::FromHex(0xffe070);

}  // namespace

void AimHintAnimation::OnEnable() {
  phase_ = 0;
  Pose(0);
}

void AimHintAnimation::Update() {
  // Real time: the hint keeps its pace while the aim slows the game down.
  phase_ = std::fmod(phase_ + engine::Time::unscaledDeltaTime(), kCycle);
  Pose(phase_);
}

void AimHintAnimation::Pose(float t) {
  // How far the finger has dragged (0 at the press point, 1 at the release point), how
  // firmly it presses (0 lifted, 1 down) and how visible it is.
  float drag = 0, press = 0, shown = 1;
  if (t < kPress) {
    press = Smooth(t / kPress);
  } else if (t < kPress + kDrag) {
    press = 1;
    drag = Smooth((t - kPress) / kDrag);
  } else if (t < kPress + kDrag + kRelease) {
    drag = 1;
    shown = 1 - Smooth((t - kPress - kDrag) / kRelease);
  } else {
    drag = 1;
    shown = 0;
  }
  const Vec2 at = pressAt + (releaseAt - pressAt) * drag;
  if (engine::ui::RectTransform* f = finger.Get()) {
    f->SetAnchoredPosition(at);
    // A pressed finger looks a little smaller, as if pushed into the glass.
    f->SetSizeDelta(fingerSize * (1.12f - 0.12f * press));
  }
  if (engine::ui::Image* img = fingerImage.Get()) img->SetAlpha(shown);
  if (engine::ui::Image* ring = pressRing.Get()) ring->SetAlpha(0.85f * press * shown);
  // The dots light up behind the finger and fade with it; the unlit ones show the way.
  for (size_t i = 0; i < dots.size(); ++i) {
    engine::ui::Image* dot = dots[i].Get();
    if (!dot) continue;
    const float along =
        dots.size() > 1 ? static_cast<float>(i) / static_cast<float>(dots.size() - 1) : 0;
    const bool passed = drag >= along && (press > 0 || shown < 1);
    dot->SetAlpha(passed ? std::max(0.3f, shown) : 0.3f);
  }
}

void AimLesson::OnCreate() {
  done_ = engine::Prefs::GetInt(kDoneKey) != 0;
  BindWidget();
}

void AimLesson::BindWidget() {
  DragToAim* hint = DragToAim::Singleton.Get();
  SceneObject* widget = hintWidget.Get();
  if (!hint || !widget || hint->uiObject.Get() == widget) return;
  if (SceneObject* old = hint->uiObject.Get()) engine::Destroy(old);
  hint->uiObject = widget;
  widget->SetActive(hint->IsShownByGame() || hint->IsHeld());
}

void AimLesson::Start() {
  BindWidget();
  if (::Player* p = player.Get()) p->OnJumpInEnemy.Add(this, &AimLesson::OnLeap);
}

void AimLesson::OnDestroy() {
  if (::Player* p = player.Get()) p->OnJumpInEnemy.Remove(this, &AimLesson::OnLeap);
  Hold(false);
}

void AimLesson::Hold(bool held) {
  if (DragToAim* hint = DragToAim::Singleton.Get(); hint && hint->IsHeld() != held)
    hint->Hold(held);
}

void AimLesson::Update() {
  if (done_) return;
  DragToAim* hint = DragToAim::Singleton.Get();
  ::Player* p = player.Get();
  if (!hint || !p) return;
  // The lesson begins where the game first hands the ninja to the player.
  if (!started_) {
    if (!hint->IsShownByGame()) return;
    started_ = true;
    Hold(true);
    return;
  }
  // Idle time counts only while the player could leap: not paused, not on an elevator or in
  // a dialogue, alive, and not in the middle of an aim.
  if (Pause::IsPause() || p->StateController().PlayerControll() || p->IsDead()) {
    Hold(false);
    idle_ = 0;
    return;
  }
  if (p->Aim().Active()) {
    idle_ = 0;
    return;
  }
  // Before the first leap the hint stays up, also after a pause or a ride.
  idle_ += engine::Time::unscaledDeltaTime();
  if (leaps_ == 0 || idle_ >= kIdleReturn) Hold(true);
}

void AimLesson::OnLeap(engine::Component*, bool) {
  idle_ = 0;
  if (done_) return;
  Hold(false);
  // Leaps count once the lesson has begun, so the ones before it (none, in play) do not.
  if (!started_) return;
  if (++leaps_ < kLessonLeaps) return;
  done_ = true;
  engine::Prefs::SetInt(kDoneKey, 1);
  engine::Prefs::Save();
}

void BuildAimHint(::Player* player) {
  engine::Construction building;
  SceneObject* canvas = Kit::Canvas("AimHint", kHintOrder);
  auto* lesson = canvas->AddComponent<AimLesson>();
  lesson->player = player;

  // High in the room, below the top band of displays, where a room is usually open air.
  SceneObject* widget = Kit::Widget("DragToAimHint", canvas, {0.5f, 1}, {0, -420}, {620, 420});
  Kit::Picture(Kit::Widget("Plate", widget, {0.5f, 0.5f}, {0, -175}, {460, 96}), "panel",
               Color::FromHex(0x0b0a18, 0.55f));
  Kit::Label(Kit::Widget("Text", widget, {0.5f, 0.5f}, {0, -175}, {460, 96}),
             engine::Strings::Get("hint.drag_to_aim"), 56, Color::FromHex(0xffffff));

  auto* anim = widget->AddComponent<AimHintAnimation>();
  // The finger pulls down and to the left, as a leap up and to the right is aimed.
  anim->pressAt = {110, 150};
  anim->releaseAt = {-110, 20};
  anim->fingerSize = {104, 130};
  for (int i = 0; i < kDots; ++i) {
    const float k = static_cast<float>(i) / (kDots - 1);
    const Vec2 at = anim->pressAt + (anim->releaseAt - anim->pressAt) * k;
    anim->dots.push_back(
        Kit::Picture(Kit::Widget("Dot", widget, {0.5f, 0.5f}, at, {26, 26}), "dot", kDotColour));
  }
  anim->pressRing = Kit::Picture(
      Kit::Widget("PressRing", widget, {0.5f, 0.5f}, anim->pressAt, {84, 84}), "ring", kDotColour);
  SceneObject* finger =
      Kit::Widget("Finger", widget, {0.5f, 0.5f}, anim->pressAt, anim->fingerSize);
  // The fingertip, at the top centre of the picture, is the point that presses.
  finger->GetComponent<engine::ui::RectTransform>()->SetPivot({0.5f, 0.95f});
  anim->finger = finger->GetComponent<engine::ui::RectTransform>();
  anim->fingerImage = Kit::Picture(finger, "finger", Color::FromHex(0xffffff));
  anim->fingerImage->SetPreserveAspect(true);

  widget->SetActive(false);
  lesson->hintWidget = widget;
}

}  // namespace Game::UI
