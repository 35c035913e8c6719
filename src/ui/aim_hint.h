#pragma once
// The drag-to-aim hint and the first-run lesson around it.
//
// The hint is a widget of its own canvas, above the play displays and below the menus: a
// finger presses, drags along a dotted path and lets go, over the words "拖动瞄准" (or
// their English), and it never catches the pointer, so a press on it still aims.
//
// The lesson: until a player has leapt three times, the first time the game shows the hint
// it stays up until the first leap, and after that it comes back whenever the player has
// not leapt for five seconds of play. Once three leaps are done that is stored, and the
// hint shows only when the game itself shows it.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"

class Player;
namespace engine::ui {
class Image;
class RectTransform;
}  // namespace engine::ui

namespace Game::UI {

class AimHintAnimation : public engine::Component {
 public:
  // One press-drag-release, then a short rest, in real seconds.
  static constexpr float kPress = 0.35f;
  static constexpr float kDrag = 1.0f;
  static constexpr float kRelease = 0.4f;
  static constexpr float kRest = 0.65f;
  static constexpr float kCycle = kPress + kDrag + kRelease + kRest;

  engine::Ref<engine::ui::RectTransform> finger;
  engine::Ref<engine::ui::Image> fingerImage;
  engine::Ref<engine::ui::Image> pressRing;
  std::vector<engine::Ref<engine::ui::Image>> dots;
  engine::Vec2 pressAt{0};
  engine::Vec2 releaseAt{0};
  engine::Vec2 fingerSize{0};

  float Phase() const { return phase_; }
  // Poses the widget at `phase` seconds into a cycle.
  void Pose(float phase);

  void OnEnable() override;
  void Update() override;

 private:
  float phase_ = 0;
};

class AimLesson : public engine::Component {
 public:
  static constexpr const char* kDoneKey = "aim_lesson_done";
  static constexpr int kLessonLeaps = 3;
  static constexpr float kIdleReturn = 5.0f;  // real seconds of play without a leap

  engine::Ref<::Player> player;
  // The hint's widget, handed to the scene's DragToAim once both are awake.
  engine::Ref<engine::SceneObject> hintWidget;

  bool Done() const { return done_; }
  int Leaps() const { return leaps_; }

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BindWidget();
  void OnLeap(engine::Component* enemy, bool jump);
  void Hold(bool held);

  bool done_ = false;
  bool started_ = false;
  int leaps_ = 0;
  float idle_ = 0;
};

// Builds the hint on its canvas and the lesson, and hands the widget to the scene's
// DragToAim; `player` is the scene's ninja, whose leaps the lesson counts.
void BuildAimHint(::Player* player);

}  // namespace Game::UI
