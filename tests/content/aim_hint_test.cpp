// The drag-to-aim hint on the real level scene: shown at the moments the game hands the
// ninja to the player and hidden three seconds later, and the first-run lesson that keeps
// it up until the player has learnt to leap.

#include "src/ui/aim_hint.h"

#include <gtest/gtest.h>

#include "engine/platform/input.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/canvas.h"

#include "src/content/level_scene.h"
#include "src/game/base_level.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/player/drag_to_aim.h"
#include "src/player/player.h"
#include "src/ui/level_interface.h"

using namespace engine;

namespace {

class AimHintRun : public ::testing::Test {
 protected:
  // Opens the shipped game on level 1's stage `stage` and goes into play.
  void Open(int stage, bool lessonDone) {
    if (lessonDone) {
      Prefs::SetInt(Game::UI::AimLesson::kDoneKey, 1);
      Prefs::Save();
    }
    content::LoadGameContent(tw.world());
    StaticGameObserver::SaveProgress(1, stage);
    ASSERT_TRUE(tw.world().LoadSceneNow(0));
    tw.Step(6);  // the start-up object opens the saved level
    ASSERT_TRUE(Game::UI::StartPlayFromMenu());
    tw.Step();
    ASSERT_NE(DragToAim::Singleton.Get(), nullptr);
  }

  static DragToAim& Hint() { return *DragToAim::Singleton.Get(); }
  static bool Visible() {
    SceneObject* w = Hint().uiObject.Get();
    return w && w->activeInHierarchy();
  }
  // Steps until the game itself shows the hint, at most `seconds` of play.
  bool UntilShownByGame(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (Hint().IsShownByGame()) return true;
      tw.Step();
    }
    return false;
  }
  // A tap held for a few frames, in the open middle of the screen: a hop straight up.
  void Leap() {
    const Vec2 centre(Screen::width() * 0.5f, Screen::height() * 0.6f);
    tw.PointerDown(centre);
    tw.Step(6);
    tw.PointerUp(centre);
    tw.Step(2);
  }
  int Leaps() const { return FindObjectOfType<Game::UI::AimLesson>()->Leaps(); }

  TestWorld tw;
};

TEST_F(AimHintRun, TheWidgetIsTheRealHintOnItsOwnCanvasAndNeverTakesThePress) {
  Open(1, true);
  SceneObject* widget = Hint().uiObject.Get();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->name(), "DragToAimHint");
  ASSERT_NE(widget->Find("Text"), nullptr);
  ASSERT_NE(widget->Find("Finger"), nullptr);
  EXPECT_NE(widget->parent()->GetComponent<ui::Canvas>(), nullptr);
  ASSERT_TRUE(UntilShownByGame(20));
  tw.Step();
  ASSERT_TRUE(Visible());
  // The finger moves: one cycle apart from half a cycle later.
  const Vec2 pressAt =
      widget->Find("Finger")->GetComponent<ui::RectTransform>()->anchoredPosition();
  tw.StepSeconds(Game::UI::AimHintAnimation::kPress + Game::UI::AimHintAnimation::kDrag * 0.6);
  EXPECT_NE(widget->Find("Finger")->GetComponent<ui::RectTransform>()->anchoredPosition(), pressAt);
  // A press on the hint aims: the leap happens with the hint on screen.
  Leap();
  EXPECT_EQ(Leaps(), 0) << "the lesson is over, it counts nothing";
  Player* ninja = GameHandler::Singleton()->Player.Get();
  tw.Step(4);
  EXPECT_GT(ninja->PlayerPhysics().GetVelocity().y, 1.0f) << "the press went through to the aim";
}

// Each stage start with control, and the end of the last stage's boss arrival.
TEST_F(AimHintRun, ShownWhenTheGameHandsOverControlAndHiddenThreeSecondsLater) {
  for (int stage : {1, 7}) {
    SCOPED_TRACE(stage);
    Open(stage, true);
    EXPECT_FALSE(Visible()) << "not during the ride in";
    ASSERT_TRUE(UntilShownByGame(stage == 7 ? 40 : 20));
    if (stage == 7) {
      EXPECT_TRUE(GameHandler::Singleton()->Level()->Boss) << "after the boss arrival";
    }
    tw.Step();
    EXPECT_TRUE(Visible());
    tw.StepSeconds(2.8);
    EXPECT_TRUE(Visible());
    tw.StepSeconds(0.3);
    EXPECT_FALSE(Visible());
    tw.StepSeconds(8);
    EXPECT_FALSE(Visible()) << "with the lesson done it does not come back";
  }
}

TEST_F(AimHintRun, TheFirstRunLessonHoldsTheHintUntilThreeLeapsAcrossARelaunch) {
  Open(1, false);
  ASSERT_TRUE(UntilShownByGame(20));
  tw.StepSeconds(6);
  EXPECT_TRUE(Visible()) << "stays past the game's three seconds until the first leap";
  Leap();
  EXPECT_FALSE(Visible()) << "gone with the first leap";
  EXPECT_EQ(Leaps(), 1);
  tw.StepSeconds(4.5);
  EXPECT_FALSE(Visible());
  tw.StepSeconds(0.7);
  EXPECT_TRUE(Visible()) << "back after five seconds without a leap";
  tw.StepSeconds(3);
  EXPECT_TRUE(Visible()) << "and stays until the next leap";
  Leap();
  EXPECT_FALSE(Visible());
  EXPECT_FALSE(Prefs::HasKey(Game::UI::AimLesson::kDoneKey)) << "two leaps are not the lesson";

  // A relaunch before the lesson is done: it begins again.
  tw.Relaunch();
  Open(1, false);
  ASSERT_TRUE(UntilShownByGame(20));
  tw.StepSeconds(4);
  EXPECT_TRUE(Visible());
  for (int i = 0; i < 3; ++i) {
    Leap();
    tw.StepSeconds(1.5);  // down again before the next
  }
  EXPECT_EQ(Prefs::GetInt(Game::UI::AimLesson::kDoneKey), 1);
  tw.StepSeconds(7);
  EXPECT_FALSE(Visible()) << "three leaps end the lesson";

  // And for good: after a relaunch only the game's own three seconds are left.
  tw.Relaunch();
  Open(1, false);
  ASSERT_TRUE(UntilShownByGame(20));
  tw.Step();
  EXPECT_TRUE(Visible());
  tw.StepSeconds(3.1);
  EXPECT_FALSE(Visible());
  tw.StepSeconds(8);
  EXPECT_FALSE(Visible());
}

}  // namespace
