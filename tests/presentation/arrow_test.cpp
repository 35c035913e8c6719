#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

#include "src/presentation/arrow_to_elevator.h"

#include "tests/presentation/elevator_fixture.h"

using namespace engine;

namespace elevatortest {
namespace {

class ArrowTest : public ElevatorTest {
 protected:
  static constexpr float kAuthored = 200;

  void SetUp() override {
    ElevatorTest::SetUp();
    Construction c;
    SceneObject* canvas = CreateObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    SceneObject* arm = ui::CreateWidget("Arrow", canvas);
    SceneObject* pic = ui::CreateWidget("ArrowSprite", arm);
    ui::EnsureRect(*pic).SetSizeDelta({kAuthored, kAuthored});
    image = pic->AddComponent<ui::Image>();
    image->SetColor(Color{1, 0.8f, 0.2f, 1});
    arrow = canvas->AddComponent<ArrowToElevator>();
    arrow->arrow = arm;
    arrow->arrowSprite = image;
  }

  float Size() const { return image->rectTransform().sizeDelta().x; }
  float Alpha() const { return image->color().a; }
  // The ninja held still where the test puts it, for one frame.
  void HoldAt(Vec3 at) {
    player->StateController().BeginControll();
    player->StateController().SetPosition(at);
    tw->Step();
  }

  ui::Image* image = nullptr;
  ArrowToElevator* arrow = nullptr;
};

TEST_F(ArrowTest, GrowsAndBrightensFromTheStartToTheExit) {
  EXPECT_EQ(arrow->StartSize, Vec3(kAuthored, kAuthored, 0));
  Load(3);
  WatchStartElevator();
  tw->Step();
  // The first frame: the ninja is where it was at the load, the farthest the arrow counts.
  ASSERT_TRUE(image->enabled());
  EXPECT_FLOAT_EQ(Size(), StageArrowToElevator::kMinSize);
  EXPECT_FLOAT_EQ(Alpha(), StageArrowToElevator::kMinAlpha);
  EXPECT_FLOAT_EQ(image->color().r, 1) << "only the opacity changes";

  RideIn();
  const Vec3 platform = End()->elevator->transform().position();
  HoldAt({-9.5f, 9, 0});  // farther than at the start
  EXPECT_FLOAT_EQ(Size(), StageArrowToElevator::kMinSize);
  EXPECT_FLOAT_EQ(Alpha(), StageArrowToElevator::kMinAlpha);

  // On the platform itself the elevator would take the ninja; mark its one ride as used so
  // the arrow can be read there.
  End()->start = true;
  HoldAt(platform);
  EXPECT_FLOAT_EQ(Size(), kAuthored);
  EXPECT_FLOAT_EQ(Alpha(), 1);

  // A quarter of the start distance away: three quarters of the size and of the opacity.
  const float startDist =
      CurrentStage()->gameObject().GetComponentInChildren<StageArrowToElevator>()->startDist;
  HoldAt(platform - Vec3(startDist * 0.25f, 0, 0));
  EXPECT_NEAR(Size(), 0.75f * kAuthored, 0.5f);
  EXPECT_NEAR(Alpha(), 0.75f, 0.01f);

  // The arrow's right-hand axis points from the ninja to the exit's point.
  const Vec3 want = Normalized(CurrentStage()
                                   ->gameObject()
                                   .GetComponentInChildren<StageArrowToElevator>()
                                   ->localPositionElevator -
                               PlayerPos());
  const Vec3 right = arrow->arrow->transform().right();
  EXPECT_NEAR(right.x, want.x, 0.01f);
  EXPECT_NEAR(right.y, want.y, 0.01f);
  EXPECT_GT(want.y, 0.1f) << "a case where the turn shows";

  // A stage whose ninja starts at the platform has no distance to shrink over: the arrow
  // shows at full size rather than at a size divided by zero.
  CurrentStage()->gameObject().GetComponentInChildren<StageArrowToElevator>()->startDist = 0;
  HoldAt({0, 5, 0});
  EXPECT_FLOAT_EQ(Size(), kAuthored);
  EXPECT_FLOAT_EQ(Alpha(), 1);
}

TEST_F(ArrowTest, HiddenOnTheFirstStageUntilTheBossDiesAndOnceTheElevatorTakesTheNinja) {
  Load(0);
  tw->Step(20);
  EXPECT_FALSE(image->enabled()) << "a level's first stage never shows it";

  level->UnloadStage(level->CurrentStage.Get());
  tw->Step();
  Load(7);
  tw->Step(20);
  EXPECT_FALSE(image->enabled()) << "the boss lives";
  KillBoss();
  tw->Step();
  EXPECT_TRUE(image->enabled());

  WatchStartElevator();
  RideIn();
  player->StateController().EndControll();
  Put({5.5f, 1.0f, 0});
  tw->Step(2);
  ASSERT_TRUE(End()->start);
  EXPECT_FALSE(image->enabled());
  tw->Step(20);
  EXPECT_FALSE(image->enabled()) << "it stays off for the ride";
}

}  // namespace
}  // namespace elevatortest
