/*
 * Drives the player's aim with simulated pointer input on a small built stage and checks what
 * comes out: launch velocity, body events, picked enemy and preview. The tests create the world
 * first and the stage inside it, step some frames so the ninja settles, then send press, move and
 * release. Input is read once per frame, so a Step normally separates these calls; without it a
 * press and its release can pass before any held frame has computed an aim. The preview is reached
 * through the LineTrajectory singleton, so its checks need the stage of the same test to be alive.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

#include "src/player/line_trajectory.h"
#include "src/player/time_controll.h"

#include "tests/player/fake_enemy.h"
#include "tests/player/stage_fixture.h"

using namespace engine;

namespace {

// Press at `from`, move to `to`, hold `held` frames, release there.
void Aim(TestWorld& tw, Vec2 from, Vec2 to, int held = 1) {
  // The press gets a frame of its own, so the drag is measured from `from`. The move comes before
  // the held frames, so all of them see the final pointer position.
  tw.PointerDown(from);
  tw.Step();
  tw.PointerMove(to);
  tw.Step(held);
  tw.PointerUp(to);
  tw.Step();
}

}  // namespace

TEST(Aim, TapWithoutDragLeapsStraightUpAtTheLowestSpeed) {
  TestWorld tw;
  StageFixture f;
  Player& p = *f.player;
  tw.Step(20);
  // Both events write to one log, which shows their order and number as well as which of them
  // fired.
  std::vector<std::string> log;
  p.PlayerPhysics().PlayerStartFly.Add([&] { log.push_back("StartFly"); });
  p.PlayerPhysics().PlayerSaltoInFly.Add([&] { log.push_back("Salto"); });
  // Press and release at the same point make a drag of zero length, so the direction cannot come
  // from the pointer.
  Aim(tw, {900, 500}, {900, 500});
  // The whole vector is compared, not only its length, so any sideways part fails the check as
  // well as a wrong speed.
  EXPECT_NEAR(glm::length(p.rigidbody->velocity() - Vec3(0, 0.05f * p.forceJumpMin, 0)), 0, 1e-4);
  // A leap without target first drops a previous assisted leap's speed (a relaunch of its
  // own), then launches: both from the floor.
  EXPECT_EQ(log, (std::vector<std::string>{"StartFly", "StartFly"})) << "from the floor";

  tw.Step(10);
  // If the ninja had already come down again, the next leap would start from the floor and the log
  // below would prove nothing about somersaults.
  ASSERT_FALSE(p.PlayerPhysics().CheckGroundContact());
  log.clear();
  Aim(tw, {900, 500}, {1000, 500});
  EXPECT_EQ(log, (std::vector<std::string>{"Salto", "Salto"})) << "a mid-air leap is a somersault";
}

// Both cases aim straight against a surface: a tap leaps up into a normal that points down, and a
// drag from y 500 to 200 goes down into a normal that points up. Once the part going into the
// surface is removed, nothing is left.
TEST(Aim, TapUnderACeilingAndAimsIntoTheFloorGiveNoLaunchSpeed) {
  struct Case {
    const char* what;
    Vec3 normal;
    Vec2 to;  // for a press at (900, 500)
  };
  for (Case c : {Case{"tap under a ceiling", {0, -1, 0}, {900, 500}},
                 Case{"straight down on the floor", {0, 1, 0}, {900, 200}}}) {
    TestWorld tw;
    StageFixture f;
    Player& p = *f.player;
    tw.Step(20);
    Collision touching;
    touching.layer = kLayerMap;
    touching.contacts.push_back(ContactPoint{.normal = c.normal, .separation = 0});
    // The contact is handed to the contact tracker directly, so the ceiling case needs no ceiling
    // in the room, only its normal.
    p.contactPhysics->OnCollisionEnter(touching);
    tw.PointerDown({900, 500});
    tw.Step();
    tw.PointerMove(c.to);
    tw.Step();
    // Read while the pointer is still down: the speed has to be zero during the aim itself, before
    // any release.
    EXPECT_EQ(p.Aim().GetTrajectory(), Vec3(0)) << c.what;
  }
}

// The second press lasts for no held frame, so no new aim is computed for it. A fresh one would be
// a tap, pointing straight up, while the kept one comes from a drag of 100 right and 100 up; the
// two cannot be confused.
TEST(Aim, ReleaseBeforeAnyHeldFrameReusesThePreviousAim) {
  TestWorld tw;
  StageFixture f;
  Player& p = *f.player;
  tw.Step(20);
  Aim(tw, {900, 500}, {1000, 600}, 3);
  const Vec3 first = p.Aim().GetTrajectory();
  // Gives the first leap time to play out before the pointer is used again.
  tw.Step(30);
  tw.PointerDown({100, 100});
  tw.PointerUp({100, 100});  // seen as a press, then a release next frame
  tw.Step(2);
  EXPECT_EQ(p.Aim().GetTrajectory(), first);
}

TEST(Aim, APressThatBeginsOnTheInterfaceDoesNotAim) {
  TestWorld tw;
  StageFixture f;
  Player& p = *f.player;
  {
    using namespace engine::ui;
    Construction c;
    SceneObject* canvasObj = CreateObject("Canvas");
    canvasObj->AddComponent<Canvas>();
    SceneObject* buttonObj = CreateWidget("Pause", canvasObj);
    auto& r = EnsureRect(*buttonObj);
    // Anchored to the top left corner, with the offset counted from there: on a screen 1080 high,
    // y is 1080 - 100 = 980, the height pressed below.
    r.SetAnchors(Vec2(0, 1), Vec2(0, 1));
    r.SetAnchoredPosition({100, -100});
    r.SetSizeDelta({160, 160});
    buttonObj->AddComponent<engine::ui::Image>();
    buttonObj->AddComponent<Button>();
  }
  tw.Step(5);
  tw.PointerDown({100, 980});  // on the button
  tw.Step();
  // Without this claim the next check could pass merely because the press had not been noticed at
  // all.
  ASSERT_TRUE(Input::pointerClaimedByUI());
  EXPECT_FALSE(p.Aim().Active());
  tw.PointerUp({40, 1040});
  tw.Step(2);
  // The claim has to end with the release; if it stayed, the press on the play field would be
  // ignored too.
  EXPECT_FALSE(Input::pointerClaimedByUI());
  tw.PointerDown({900, 500});
  tw.Step();
  EXPECT_TRUE(p.Aim().Active()) << "the next press on the play field aims";
}

TEST(Aim, PauseCancelsTheAimWithoutALeapAndLeavesTimeAsItIs) {
  TestWorld tw;
  StageFixture f;
  Player& p = *f.player;
  tw.Step(20);
  tw.PointerDown({900, 500});
  tw.Step();
  tw.PointerMove({1100, 700});
  tw.Step(10);
  // The slowed scale is kept for the end of the test. The assertion after it makes sure that
  // aiming really slowed the game, since otherwise an unchanged scale would mean nothing.
  const float slowed = Time::timeScale();
  ASSERT_LT(slowed, 1.0f);
  Pause::SetPause();
  // The aim drops out in a frame that runs while the game is paused, so one must pass before its
  // state is read.
  tw.Step();
  EXPECT_FALSE(p.Aim().Active());
  EXPECT_FALSE(LineTrajectory::Singleton->IsShown());
  // The release arrives during the pause, when the aim is already cancelled, and so must not
  // launch the ninja.
  tw.PointerUp({1100, 700});
  tw.Step();
  Pause::OffPause();
  tw.Step();
  // Cancelling does not put the time scale back to 1: the value from before the pause is still in
  // force afterwards.
  EXPECT_FLOAT_EQ(Time::timeScale(), slowed);
  EXPECT_TRUE(p.PlayerPhysics().CheckGroundContact()) << "no leap";
}

TEST(Aim, PreviewIsCutToAStraightLineAtTheFirstObstacle) {
  TestWorld tw;
  // Starting at x = -6 puts the left wall close enough to interrupt a leap to the left.
  StageFixture f({-6, 1, 0});
  Player& p = *f.player;
  tw.Step(20);
  auto* line = LineTrajectory::Singleton->baseLine.Get();
  const Vec3 cam = f.camera->transform().position();

  // Aimed left at the nearby wall: two positions and the end again, marker on the hit.
  tw.PointerDown({900, 500});
  tw.Step();
  tw.PointerMove({600, 560});
  tw.Step();
  ASSERT_EQ(line->positionCount(), 3);
  // The last position repeats the one before it, so three positions draw a single straight
  // segment.
  EXPECT_EQ(line->GetPosition(2), line->GetPosition(1));
  EXPECT_EQ(LineTrajectory::Singleton->point->transform().position(), line->GetPosition(1));
  // Positions are drawn on a sphere of radius 14 around the camera, not at their real place in the
  // room. That is why they are compared with path points by direction: a dot product of 1 between
  // unit vectors means the same line of sight.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(glm::length(line->GetPosition(i) - cam), 14, 1e-3) << i;
  const auto& path = *p.Aim().Points();
  EXPECT_NEAR(glm::dot(Normalized(line->GetPosition(0) - cam), Normalized(path[0] - cam)), 1, 1e-6)
      << "the first position is the first path point, seen from the camera";

  // Aimed up and right into open room: all ten points, the marker on the tenth.
  tw.PointerMove({1200, 800});
  tw.Step();
  ASSERT_EQ(line->positionCount(), 10);
  EXPECT_EQ(LineTrajectory::Singleton->point->transform().position(), line->GetPosition(9));
  const auto& open = *p.Aim().Points();
  for (int i = 0; i < 10; ++i)
    EXPECT_NEAR(glm::dot(Normalized(line->GetPosition(i) - cam),
                         Normalized(open[static_cast<size_t>(i)] - cam)),
                1, 1e-6)
        << i;
}

TEST(Aim, TheTargetIsTheEnemyOnTheStraightChordNotBehindAWall) {
  struct Case {
    const char* what;
    bool wall;
    bool picked;
  };
  for (Case c : {Case{"open chord", false, true}, Case{"wall in front", true, false}}) {
    TestWorld tw;
    StageFixture f({-4, 1, 0});
    FakeRegistry enemies;
    Player& p = *f.player;
    // A full-speed leap to the right covers about 5.5 units along x in 0.45 s.
    FakeEnemy* e = enemies.Add({-0.5f, 2.5f, 0}, {1, 3, 1});
    // The box covers x from -2.2 to -1.8, between the ninja at -4 and the enemy's near side at -1,
    // so it blocks the chord without touching either.
    if (c.wall) room::Box({-2, 3, 0}, {0.4f, 4, 4});
    tw.Step(20);
    Aim(tw, {900, 500}, {1300, 600});
    // Target, leap flag and protection are set together or not at all; the wall case must leave
    // all three off.
    EXPECT_EQ(p.JumpEnemyTarget() == e, c.picked) << c.what;
    EXPECT_EQ(p.JumpingInEnemy, c.picked) << c.what;
    EXPECT_EQ(p.InvulnerableToBullets, c.picked) << c.what;
    const float speed = glm::length(p.rigidbody->velocity());
    const float aimed = glm::length(p.Aim().GetTrajectory());
    // The aimed trajectory is still readable after the release, and only an assisted leap
    // multiplies it.
    EXPECT_NEAR(speed, aimed * (c.picked ? p.jumpInEnemyVelocityMultiplier : 1.0f), 1e-3) << c.what;
    if (c.picked) {
      // The target is released before it is taken. Unsubscribing at zero leaves the fake's count
      // at zero and the subscription then makes it one, so a single death is reported once.
      EXPECT_EQ(e->log, (std::vector<std::string>{"start", "unsubscribe", "stop", "subscribe"}));
      EXPECT_EQ(e->deathSubscriptions, 1);
      EXPECT_TRUE(p.jumpInEnemyTrail->isPlaying());
    }
  }
}

TEST(Aim, TargetDeathEndsTheAssistedLeapAndTheNextPressFreesTheTarget) {
  TestWorld tw;
  StageFixture f({-4, 1, 0});
  FakeRegistry enemies;
  Player& p = *f.player;
  FakeEnemy* e = enemies.Add({-0.5f, 2.5f, 0}, {1, 3, 1});
  tw.Step(20);
  Aim(tw, {900, 500}, {1300, 600});
  ASSERT_EQ(p.JumpEnemyTarget(), e);
  const Vec3 fast = p.rigidbody->velocity();
  e->log.clear();
  // Die reaches the player only through the subscription made by the leap, hence the check above
  // that the target was taken.
  e->Die();
  EXPECT_FALSE(p.JumpingInEnemy);
  EXPECT_FALSE(p.InvulnerableToBullets);
  EXPECT_FALSE(p.jumpInEnemyTrail->isEmitting());
  EXPECT_EQ(e->log, (std::vector<std::string>{"start"})) << "told to resume";
  // The assisted speed was the aimed one times the multiplier, so dividing by it returns the ninja
  // to an ordinary leap in the same direction.
  EXPECT_NEAR(glm::length(p.rigidbody->velocity() - fast / p.jumpInEnemyVelocityMultiplier), 0,
              1e-4);

  // A later leap with nothing on the chord keeps protection off.
  e->log.clear();
  tw.Step(5);
  // A drag straight up, away from the enemy on the right, so no new target replaces the old one.
  Aim(tw, {900, 500}, {900, 800});
  EXPECT_EQ(e->log.front(), "start") << "the press tells the previous target to resume";
  EXPECT_EQ(p.JumpEnemyTarget(), nullptr);
  EXPECT_FALSE(p.InvulnerableToBullets);
}

TEST(Aim, AfterARideUpThroughTheFloorAnUpwardDragStillLeapsUpward) {
  // The start elevator carries the held ninja up through the floor: it first meets the
  // floor's underside, then stands on top of it without the touch ever ending.
  TestWorld tw;
  StageFixture f({0, -2.5f, 0});
  Player& p = *f.player;
  PlayerStateController& sc = p.StateController();
  // Scripted control has to begin before SetPosition moves the body and end before the press, as
  // the aim is tested under the player's own control.
  sc.BeginControll();
  for (float y = -2.5f; y < 1.0f; y += 0.1f) {
    sc.SetPosition({0, y, 0});
    tw.Step();
  }
  // Adding 0.1 repeatedly in floating point does not land exactly on 1, so the final height is set
  // explicitly.
  sc.SetPosition({0, 1.0f, 0});
  tw.Step(3);
  sc.EndControll();
  tw.Step(5);
  ASSERT_TRUE(p.contactPhysics->Collision.has_value());
  // A normal kept from the underside would point down, and the aim would then lose its upward part
  // as if under a ceiling.
  EXPECT_GT(p.contactPhysics->Collision->contacts.front().normal.y, 0.9f)
      << "the floor it stands on";
  tw.PointerDown({900, 500});
  tw.Step();
  tw.PointerMove({900, 700});
  tw.Step();
  EXPECT_GT(p.Aim().GetTrajectory().y, 0.0f) << "an upward aim keeps its upward part";
}

// Where the camera's ray through a drawn position meets the plane of play (z = 0).
Vec3 OnPlayPlane(const Vec3& cam, const Vec3& drawn) {
  // Solves cam.z + t * d.z = 0 for t. With the camera at z = -14 and a drawn position at z = -7,
  // d.z is 7 and t is 2: the plane lies twice as far along the ray. The drawn position must differ
  // from the camera in z, or this divides by zero.
  const Vec3 d = drawn - cam;
  return cam + d * (-cam.z / d.z);
}

TEST(Aim, ASurfaceThatTakesPartOfTheAimShowsTheAskedPathUpToItAndABarOnIt) {
  struct Case {
    const char* what;
    Vec2 to;                   // for a press at (900, 500)
    std::optional<Vec3> wall;  // an injected touch of the left wall, else only the floor
    bool cut;
  };
  for (const Case& c : {Case{"down and left into the floor", {600, 200}, std::nullopt, true},
                        Case{"up and left into the wall", {600, 800}, Vec3(-8, 1, 0), true},
                        Case{"up and right into open room", {1200, 800}, std::nullopt, false}}) {
    SCOPED_TRACE(c.what);
    TestWorld tw;
    // The wall case starts at x = -7.4, right beside the wall at -8; the others start in the
    // middle of the room.
    StageFixture f({c.wall ? -7.4f : 0.0f, 1.0f, 0});
    Player& p = *f.player;
    tw.Step(20);
    if (c.wall) {
      Collision touching;
      touching.layer = kLayerMap;
      touching.contacts.push_back(
          ContactPoint{.point = *c.wall, .normal = {1, 0, 0}, .separation = 0});
      p.contactPhysics->OnCollisionEnter(touching);
    }
    LineTrajectory& lt = *LineTrajectory::Singleton;
    tw.PointerDown({900, 500});
    tw.Step();
    tw.PointerMove(c.to);
    tw.Step(2);
    ASSERT_TRUE(lt.IsShown());
    ASSERT_EQ(lt.IsCutShown(), c.cut);
    if (!c.cut) continue;
    const Vec3 cam = f.camera->transform().position();
    const Vec3 bar = lt.cutMarker->transform().position();
    // The bar is drawn near the camera, so its own coordinates say nothing about the wall or floor
    // until they are projected back.
    const Vec3 meets = OnPlayPlane(cam, bar);
    if (c.wall) {
      EXPECT_NEAR(meets.x, -8, 0.05f) << "the bar stands on the wall";
      EXPECT_GT(lt.cutMarker->transform().localScale().y, lt.cutMarker->transform().localScale().x)
          << "upright";
      EXPECT_NEAR(p.Aim().GetTrajectory().x, 0, 1e-5) << "the leap itself goes straight up";
    } else {
      EXPECT_NEAR(meets.y, 0, 0.05f) << "the bar lies on the floor";
      EXPECT_GT(lt.cutMarker->transform().localScale().x, lt.cutMarker->transform().localScale().y)
          << "level";
      // Position 0 is where the path begins; position 1 is the first that shows its direction.
      EXPECT_LT(OnPlayPlane(cam, lt.cutLine->GetPosition(1)).x, p.transform().position().x)
          << "the asked path heads down and to the left";
    }
    const int n = lt.cutLine->positionCount();
    ASSERT_GE(n, 2);
    EXPECT_NEAR(glm::length(lt.cutLine->GetPosition(n - 1) - bar), 0, 1e-4)
        << "the asked path ends at the bar";
    tw.PointerUp(c.to);
    tw.Step();
    EXPECT_FALSE(lt.IsCutShown()) << "gone with the preview";
  }
}

// The line, the dots and the end marker keep their part of the screen height whatever the
// camera's field of view; at 1080 pixels the line is a dozen pixels wide.
TEST(Aim, ThePreviewIsSizedAsPartsOfTheScreenHeight) {
  for (float fov : {40.0f, 60.0f}) {
    SCOPED_TRACE(fov);
    TestWorld tw;
    StageFixture f;
    f.camera->fieldOfView = fov;
    tw.Step(20);
    tw.PointerDown({900, 500});
    tw.Step();
    tw.PointerMove({1200, 800});
    tw.Step(2);
    LineTrajectory& lt = *LineTrajectory::Singleton;
    // Height of the view at that distance: 2 * distance * tan(fov / 2). At distance 14 this is
    // about 10.2 units for 40 degrees and 16.2 for 60, so a width fixed in units would fail for
    // one of them.
    const float screen = 2 * LineTrajectory::kCameraDistance * std::tan(glm::radians(fov) / 2);
    EXPECT_NEAR(lt.baseLine->startWidth / screen, LineTrajectory::kLineWidth, 1e-5);
    EXPECT_GE(lt.baseLine->startWidth / screen * 1080, 10) << "pixels at 1080 lines";
    EXPECT_NEAR(lt.point->transform().localScale().x / screen, LineTrajectory::kMarkerSize, 1e-5);
    // An empty list would let the loop below pass without checking a single dot.
    ASSERT_FALSE(lt.dots.empty());
    for (const auto& dot : lt.dots) {
      ASSERT_TRUE(dot->activeInHierarchy());
      EXPECT_NEAR(dot->transform().localScale().x / screen, LineTrajectory::kDotSize, 1e-5);
      EXPECT_NEAR(glm::length(dot->transform().position() - f.camera->transform().position()), 14,
                  1e-3)
          << "on the line's sphere";
    }
  }
}
