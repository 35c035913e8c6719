#include <algorithm>

#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"

#include "src/presentation/end_elevator.h"

#include "tests/presentation/elevator_fixture.h"

using namespace engine;

namespace elevatortest {
namespace {

TEST_F(ElevatorTest, StartRideCarriesTheNinjaUpAndWalksItOffOnce) {
  Load(3);
  WatchStartElevator();
  StartElevator* e = Start();
  // The load step alone puts the ninja, scripted, on the platform waiting below the floor.
  EXPECT_TRUE(Scripted());
  EXPECT_NEAR(PlayerPos().y, e->startElevatorPosLocal.y + e->posPlayerOnElevator.y, 1e-4f);
  EXPECT_NEAR(PlayerPos().x, -7, 1e-4f);

  int exits = 0;
  e->PlayerExitFromElevatorEvent.Add([&exits] { ++exits; });
  float lastY = PlayerPos().y;
  bool rose = true;
  for (int i = 0; i < 240 && !walkedOff; ++i) {
    tw->Step();
    if (PlayerPos().x == -7 && PlayerPos().y < lastY - 1e-4f) rose = false;
    lastY = PlayerPos().y;
  }
  ASSERT_TRUE(walkedOff);
  EXPECT_TRUE(rose) << "the platform only ever goes up";
  EXPECT_FALSE(Scripted()) << "a middle stage hands control to the player";
  // The walk ends one step short of its target, on the floor, right of the cabin.
  EXPECT_NEAR(PlayerPos().x, e->moveToPos.x, 0.3f);
  EXPECT_GT(PlayerPos().x, -7 + 1.3f);
  EXPECT_NEAR(PlayerPos().y, 1.0f, 0.1f);
  tw->Step(200);
  EXPECT_EQ(exits, 1);
}

TEST_F(ElevatorTest, StartRideWaitsForThePauseToEndBothBeforeAndAfterTheRise) {
  Load(2);
  WatchStartElevator();
  Pause::SetPause();
  tw->Step(30);
  EXPECT_FALSE(Start()->start) << "a paused game does not start the ride";
  const Vec3 waiting = PlayerPos();
  Pause::OffPause();
  tw->Step(2);
  EXPECT_TRUE(Start()->start);

  // Paused during the rise: the rise finishes, the walk-off does not begin.
  tw->Step(10);
  Pause::SetPause();
  tw->Step(120);
  EXPECT_FALSE(walkedOff);
  EXPECT_NEAR(PlayerPos().x, waiting.x, 1e-4f) << "still on the platform";
  EXPECT_NEAR(Start()->elevator->transform().localPosition().y, Start()->endElevatorPosLocal.y,
              0.2f);
  Pause::OffPause();
  RideIn();
  EXPECT_TRUE(walkedOff);
  EXPECT_GT(PlayerPos().x, waiting.x + 2);
}

// Who has the ninja after the start ride: the first and the eighth stage stay scripted for
// the boss's arrival, but only when there is an arrival to hand control back.
TEST_F(ElevatorTest, ControlAfterTheStartRideDependsOnTheStageAndTheBossArrival) {
  const struct {
    int stage;
    bool arrival;  // the build has the boss arrival and the dialogue data has the stage
    bool scripted;
  } cases[] = {
      {0, true, true},   {7, true, true},   {3, true, false},
      {1, false, false}, {0, false, false}, {7, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "stage " << c.stage << (c.arrival ? " with" : " without") << " arrival");
    struct Dialogues final : IStageDialogues {
      int StageDialogueCount() const override { return 2; }
      int FindStageDialogue(int, int stage) const override {
        return stage == 1 || stage == 8 ? 0 : -1;
      }
    };
    if (c.arrival)
      LevelContext::Of().dialogues.Own(std::make_unique<Dialogues>());
    else
      LevelContext::Of().dialogues.Unbind();
    if (level->CurrentStage) level->UnloadStage(level->CurrentStage.Get());
    tw->Step();
    walkedOff = false;
    Load(c.stage);
    WatchStartElevator();
    RideIn();
    ASSERT_TRUE(walkedOff);
    EXPECT_EQ(Scripted(), c.scripted);
  }
}

// The entry test, case by case, on a middle stage after the ride in. Positions are the
// ninja's centre; it stands 1 unit above what it stands on.
TEST_F(ElevatorTest, EndElevatorTakesOnlyANinjaThatTouchesSomethingInsideItsZone) {
  const struct {
    const char* what;
    Vec3 at;
    bool scripted;
    bool boards;
  } cases[] = {
      {"standing in front of the cabin", {5.5f, 1.0f, 0}, false, true},
      {"hanging on the right wall", {kHalfWidth - 0.5f, 2.2f, 0}, false, true},
      {"in flight inside the zone", {5.5f, 2.2f, 0}, false, false},
      {"standing left of the zone", {2.0f, 1.0f, 0}, false, false},
      {"standing in the zone, moved by a script", {5.5f, 1.0f, 0}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (level->CurrentStage) level->UnloadStage(level->CurrentStage.Get());
    tw->Step();
    walkedOff = false;
    Load(2);
    WatchStartElevator();
    RideIn();
    ASSERT_FALSE(Scripted());
    if (c.scripted) player->StateController().BeginControll();
    Put(c.at);
    // Let the probes see the new place, without time for a flying ninja to land.
    tw->Step();
    EXPECT_EQ(End()->start, c.boards);
  }
}

// Boarding from the wall: the ninja first drops straight down at the drop speed to
// standing height over the floor found below it, and only then runs onto the platform.
TEST_F(ElevatorTest, BoardingFromTheWallDropsToTheFloorBeforeTheRun) {
  Load(2);
  WatchStartElevator();
  RideIn();
  Put({kHalfWidth - 0.5f, 2.2f, 0});
  tw->Step();
  ASSERT_TRUE(End()->start);
  const float dt = tw->runtime().config().frameTime;
  Vec3 last = PlayerPos();
  int dropFrames = 0;
  for (int i = 0; i < 240; ++i) {
    tw->Step();
    const Vec3 now = PlayerPos();
    if (now.y >= last.y - 1e-5f) break;  // the drop is over
    ++dropFrames;
    EXPECT_LE(last.y - now.y, EndElevator::kDropSpeed * dt + 1e-4f) << "frame " << i;
    EXPECT_NEAR(now.x, last.x, 1e-5f) << "straight down, no run yet";
    last = now;
  }
  EXPECT_GE(dropFrames, 5) << "over several frames, not at once";
  RaycastHit floor;
  ASSERT_TRUE(Physics::Raycast(last + Vec3(0, 0.1f, 0), -Up(), floor, 100, Layers::Bit(kLayerMap),
                               QueryTriggerInteraction::Ignore));
  EXPECT_NEAR(last.y, floor.point.y + EndElevator::kFloorRay, 1e-3f)
      << "standing height over the floor";
  for (int i = 0; i < 120 && End()->IsRiding() && PlayerPos().x > 7 + 1e-3f; ++i) tw->Step();
  EXPECT_NEAR(PlayerPos().x, 7, 1e-3f) << "then onto the platform";
  EXPECT_NEAR(PlayerPos().y, last.y, 1e-3f);
}

TEST_F(ElevatorTest, OnTheBossStageTheEndElevatorWaitsForTheBossToDie) {
  Load(7);
  WatchStartElevator();
  RideIn();
  ASSERT_TRUE(level->Boss);
  player->StateController().EndControll();  // no arrival sequence in this build
  Put({5.5f, 1.0f, 0});
  tw->Step(30);
  EXPECT_FALSE(End()->start);
  EXPECT_FALSE(CurrentStage()->IsCompleted());
  KillBoss();
  tw->Step(2);
  EXPECT_TRUE(End()->start);
}

TEST_F(ElevatorTest, TheRideOutCompletesTheStageAndReturnsControlAtTheTop) {
  Load(2);
  WatchStartElevator();
  RideIn();
  int taken = 0, completed = 0;
  End()->PlayerExitFromStage.Add([&taken] { ++taken; });
  CurrentStage()->StageComplete.Add([&completed](bool) { ++completed; });
  Put({5.0f, 1.0f, 0});
  tw->Step(2);
  ASSERT_TRUE(End()->start);
  EXPECT_EQ(taken, 1);
  EXPECT_TRUE(Scripted());
  EXPECT_TRUE(player->IsInvulnerable());
  for (int i = 0; i < 600 && End()->IsRiding(); ++i) tw->Step();
  EXPECT_FALSE(End()->IsRiding());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(level->CurrStageNumber, 3) << "the level counted the stage";
  EXPECT_NEAR(PlayerPos().x, 7, 1e-3f) << "it ran onto the platform's stopping point";
  EXPECT_GT(PlayerPos().y, kHeight + 1) << "carried out above the ceiling";
  EXPECT_FALSE(Scripted());
  EXPECT_FALSE(player->IsInvulnerable());
  EXPECT_EQ(taken, 1);
}

// Slow motion left on when the ninja boards stretches the ride past the next stage's load.
TEST_F(ElevatorTest, AStageTakenAwayMidRideLeavesTheNinjaVulnerable) {
  Load(2);
  WatchStartElevator();
  RideIn();
  Put({5.0f, 1.0f, 0});
  tw->Step(2);
  ASSERT_TRUE(End()->IsRiding());
  ASSERT_TRUE(player->IsInvulnerable());
  level->UnloadStage(level->CurrentStage.Get());
  EXPECT_FALSE(player->IsInvulnerable());
  EXPECT_FALSE(Scripted());
  tw->Step();
  EXPECT_FALSE(player->IsInvulnerable());
}

// The end point is up in the shaft: a ninja pressed against the shaft's side just under the
// ceiling, the nearest it can get without riding, does not complete the stage.
TEST_F(ElevatorTest, TheStageEndsOnlyThroughTheRide) {
  Load(2);
  WatchStartElevator();
  RideIn();
  Put({7 - 2.3f - 0.5f, kHeight - 1, 0});
  tw->Step();
  EXPECT_FALSE(End()->start);
  EXPECT_FALSE(CurrentStage()->IsCompleted());
}

}  // namespace
}  // namespace elevatortest
