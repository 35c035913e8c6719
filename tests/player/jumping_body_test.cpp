/*
 * Runs jumping bodies against a real physics world, using NinjaPhysics for most cases and
 * PlayerPhysics where the two differ. A test makes a character, wires it to a body, then calls the
 * body directly or hands collisions to the contact relay. Results come from a Recorder's ordered
 * log, the body's state and the rigidbody. The Recorder is attached after Wire, so set-up
 * notifications stay out of the log. A facing of 1 is left and -1 is right.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/test_world.h"

#include "src/player/ninja_physics.h"
#include "src/player/player_physics.h"

#include "tests/player/room.h"

using namespace engine;

namespace {

// Records every movement notification of a body by name, in order.
struct Recorder {
  std::vector<std::string> log;
  // The lambdas hold a pointer to this recorder, so it must stay at one address for as long as the
  // body can raise events.
  explicit Recorder(JumpingBody& b) {
    auto rec = [this](const char* n) { return [this, n] { log.push_back(n); }; };
    b.PlayerConnect.Add([this](const Collision&) { log.push_back("Connect"); });
    b.PlayerDisconnect.Add(rec("Disconnect"));
    b.PlayerStartFly.Add(rec("StartFly"));
    b.PlayerInFly.Add(rec("InFly"));
    b.PlayerEndFly.Add(rec("EndFly"));
    b.PlayerStartMove.Add(rec("StartMove"));
    b.PlayerStopMove.Add(rec("StopMove"));
    b.PlayerStartSlide.Add(rec("StartSlide"));
    b.PlayerSaltoInFly.Add(rec("Salto"));
    // The cast drops the fraction and the sign of zero: -4.0 logs "Rotate -4", -0.0 logs "Rotate
    // 0".
    b.PlayerRotate.Add(
        [this](float d) { log.push_back("Rotate " + std::to_string(static_cast<int>(d))); });
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (const auto& s : log) n += s == what;
    return n;
  }
};

// Builds a collision to hand straight to the relay. A negative separation is a depth of overlap;
// an empty list leaves only the layer, which is enough for an exit.
Collision Contacts(int layer, std::vector<std::pair<Vec3, float>> normalsAndSeparations) {
  Collision c;
  c.layer = layer;
  for (auto [n, s] : normalsAndSeparations)
    c.contacts.push_back(ContactPoint{.normal = n, .separation = s});
  return c;
}

}  // namespace

// Set-up leaves the player blocked, stopped and frozen on every axis, so tests that launch it
// release it first. The ninja can move at once.
TEST(JumpingBody, PlayerSetUpLocksAndBlocksNinjaSetUpDoesNot) {
  TestWorld tw;
  auto ch = room::MakeCharacter({0, 5, 0});
  PlayerPhysics player;
  room::Wire(player, ch);
  EXPECT_TRUE(player.isBlock);
  EXPECT_TRUE(player.IsStop());
  EXPECT_EQ(ch.body->constraints(), kFreezeAll);

  auto ch2 = room::MakeCharacter({3, 5, 0}, kLayerEnemy);
  NinjaPhysics ninja;
  room::Wire(ninja, ch2);
  EXPECT_FALSE(ninja.isBlock);
  EXPECT_FALSE(ninja.IsStop());
  EXPECT_EQ(ch2.body->constraints(), kFreezePositionZ | kFreezeRotation);
}

TEST(JumpingBody, LaunchRaisesStartFlyFromRestAndSaltoInTheAirNeverBoth) {
  TestWorld tw;
  auto ch = room::MakeCharacter({0, 5, 0});  // nothing below: airborne unless locked
  PlayerPhysics body;
  room::Wire(body, ch);
  Recorder r(body);
  // Facing is kept while blocked, so the unblock comes first. SetStop then puts the body at rest,
  // which makes the launch a start and not a salto.
  body.UnblockPhysics();
  body.SetStop();
  body.SetVelocityFly({4, 6, 0});
  // The turn value is the x velocity negated: 4 to the right gives -4, and the later -2 to the
  // left gives 2.
  EXPECT_EQ(r.log, (std::vector<std::string>{"StartFly", "Rotate -4"}));
  EXPECT_FALSE(body.IsStop());
  EXPECT_EQ(ch.body->constraints(), kFreezePositionZ | kFreezeRotation) << "free: x and y move";
  EXPECT_EQ(ch.body->velocity(), Vec3(4, 6, 0));

  r.log.clear();
  body.SetVelocityFly({-2, 6, 0});
  EXPECT_EQ(r.log, (std::vector<std::string>{"Salto", "Rotate 2"}));
}

TEST(JumpingBody, FacingChangesOnlyOnASignChangeAndNeverWhileBlocked) {
  TestWorld tw;
  auto ch = room::MakeCharacter({0, 5, 0});
  NinjaPhysics body;
  room::Wire(body, ch);
  Recorder r(body);
  EXPECT_EQ(body.SideMove(), 0);
  body.CorrectRotate(5);
  EXPECT_EQ(r.log, (std::vector<std::string>{"Rotate 5"})) << "the first turn always raises";
  body.CorrectRotate(2);
  EXPECT_EQ(r.Count("Rotate 2"), 0) << "same sign";
  // A straight-up launch (vx = 0) has direct -0, which counts as positive: no change here.
  body.SetVelocityFly({0, 6, 0});
  // The two entries are "Rotate 5" and the launch's own flight notification; a turn would have
  // made three.
  EXPECT_EQ(r.log.size(), 2u);
  EXPECT_EQ(body.SideMove(), 1);

  body.BlockPhysics();
  r.log.clear();
  body.CorrectRotate(-1);
  EXPECT_TRUE(r.log.empty());
  EXPECT_EQ(body.SideMove(), 1) << "blocked: facing kept";
  // SetRotate raises the event in spite of the block but leaves the stored side alone, so here -1
  // is shown while SideMove stays 1.
  body.SetRotate(-1);
  EXPECT_EQ(r.log, (std::vector<std::string>{"Rotate -1"})) << "scripted turns still show";
  EXPECT_EQ(body.SideMove(), 1);
}

TEST(JumpingBody, StraightUpLaunchFromFacingRightTurnsLeft) {
  TestWorld tw;
  auto ch = room::MakeCharacter({0, 5, 0});
  NinjaPhysics body;
  room::Wire(body, ch);
  body.CorrectRotate(-1);  // facing right
  Recorder r(body);
  body.SetVelocityFly({0, 6, 0});
  // The launch turns by -0, which counts as positive and so differs from the stored -1.
  EXPECT_EQ(r.Count("Rotate 0"), 1);
  EXPECT_EQ(body.SideMove(), 1);
}

TEST(JumpingBody, RepeatedSetUpSubscribesOnce) {
  TestWorld tw;
  auto ch = room::MakeCharacter({0, 5, 0});
  NinjaPhysics body;
  room::Wire(body, ch);
  // Wiring the same relay again must not add handlers, or one contact would be handled twice.
  room::Wire(body, ch);
  EXPECT_EQ(ch.relay->Enter.Count(), 1u);
  EXPECT_EQ(ch.relay->Exit.Count(), 1u);
}

TEST(JumpingBody, EndOfContactWithTheBoundsRaisesNoDisconnectButClearsTheRecord) {
  TestWorld tw;
  auto ch = room::MakeCharacter({0, 5, 0});
  PlayerPhysics body;
  room::Wire(body, ch);
  Recorder r(body);
  // One log covers both passes: Border goes first and adds nothing, then Map adds the single
  // Disconnect.
  for (int layer : {kLayerBorder, kLayerMap}) {
    ch.relay->OnCollisionEnter(Contacts(layer, {{{0, 1, 0}, 0}}));
    ASSERT_TRUE(ch.relay->Collision.has_value());
    ch.relay->OnCollisionExit(Contacts(layer, {}));
    EXPECT_FALSE(ch.relay->Collision.has_value());
  }
  EXPECT_EQ(r.log, (std::vector<std::string>{"Disconnect"})) << "only the Map contact";
  EXPECT_EQ(r.Count("Connect"), 0) << "the player never connects";
}

TEST(JumpingBody, NinjaConnectAveragesNormalsAndStepsOutOfCeilings) {
  TestWorld tw;
  auto ch = room::MakeCharacter({0, 5, 0}, kLayerEnemy);
  NinjaPhysics body;
  room::Wire(body, ch);
  Recorder r(body);
  // Two ceiling points 0.1 and 0.05 deep, one wall point: only the ceiling points push.
  ch.relay->OnCollisionEnter(
      Contacts(kLayerMap, {{{0, -1, 0}, -0.1f}, {{0, -1, 0}, -0.05f}, {{1, 0, 0}, -0.2f}}));
  // The push is the sum of the ceiling depths, 0.1 + 0.05 = 0.15, so y goes from 5 to 4.85. The
  // wall point's 0.2 would have shown in x.
  EXPECT_NEAR(ch.object->transform().position().y, 5 - 0.15f, 1e-5);
  EXPECT_NEAR(ch.object->transform().position().x, 0, 1e-6);
  // The stored normal is the plain mean of the three points, wall included, and is not normalised:
  // x = 1/3, y = (-1 - 1) / 3 = -2/3.
  EXPECT_NEAR(glm::length(body.GetNormalContact() - Vec3(1.0f / 3, -2.0f / 3, 0)), 0, 1e-5);
  EXPECT_EQ(r.log, (std::vector<std::string>{"Connect"}));

  // A slope facing down by less than 0.4 does not push.
  ch.relay->OnCollisionEnter(Contacts(kLayerMap, {{glm::normalize(Vec3(1, -0.3f, 0)), -0.1f}}));
  // Once normalised, the slope's y is -0.3 / 1.044 = -0.287, short of -0.4, so y stays at the 4.85
  // left by the first contact.
  EXPECT_NEAR(ch.object->transform().position().y, 5 - 0.15f, 1e-5);
}

TEST(JumpingBody, NinjaIgnoresBoundsRagdollsAndEverythingWhileBlocked) {
  struct Case {
    const char* what;
    int layer;
    bool blocked;
  };
  for (Case c :
       {Case{"bounds", kLayerBorder, false}, Case{"enemy ragdoll", kLayerEnemyRagdoll, false},
        Case{"blocked", kLayerMap, true}}) {
    TestWorld tw;
    auto ch = room::MakeCharacter({0, 5, 0}, kLayerEnemy);
    NinjaPhysics body;
    room::Wire(body, ch);
    body.isBlock = c.blocked;
    Recorder r(body);
    // A ceiling point 0.3 deep would move a free ninja on the Map layer down to y = 4.7, so an
    // unchanged position shows that the collision was ignored.
    ch.relay->OnCollisionEnter(Contacts(c.layer, {{{0, -1, 0}, -0.3f}}));
    EXPECT_EQ(ch.object->transform().position(), Vec3(0, 5, 0)) << c.what;
    EXPECT_EQ(body.GetNormalContact(), Vec3(0)) << c.what;
    EXPECT_TRUE(r.log.empty()) << c.what;
  }
}

// Speed alone is not enough: 5 along a wall is refused for its normal, and (0.05, 5) is refused on
// a floor because it mostly leaves the surface. The bound of 3 is itself refused.
TEST(JumpingBody, RunTestOnASurfaceNormal) {
  struct Case {
    const char* what;
    Vec3 normal, velocity;
    bool runs;
  };
  const Case cases[] = {
      {"floor, fast along it", {0, 1, 0}, {5, 0, 0}, true},
      {"wall", {1, 0, 0}, {0, 5, 0}, false},
      {"ceiling", {0, -1, 0}, {5, 0, 0}, false},
      {"moving into the floor", {0, 1, 0}, {0, -5, 0}, false},
      {"moving off the floor", {0, 1, 0}, {0.05f, 5, 0}, false},
      {"exactly 3", {0, 1, 0}, {3, 0, 0}, false},
      {"just over 3", {0, 1, 0}, {3.01f, 0, 0}, true},
  };
  for (const Case& c : cases) {
    TestWorld tw;
    auto ch = room::MakeCharacter({0, 5, 0});
    NinjaPhysics body;
    room::Wire(body, ch);
    // No step runs before the check, so gravity cannot change this velocity.
    ch.body->SetVelocity(c.velocity);
    EXPECT_EQ(body.CheckMoveOnNormal(c.normal), c.runs) << c.what;
  }
}

TEST(JumpingBody, ScriptedNotificationsAndResetRaiseExactlyTheirOwn) {
  TestWorld tw;
  auto ch = room::MakeCharacter({0, 5, 0});
  NinjaPhysics body;
  room::Wire(body, ch);
  Recorder r(body);
  body.SetStay();
  body.SetMove();
  body.SetStartJump();
  body.SetFly();
  body.SetSalto();
  body.SetLanding();
  body.SetSlide();
  EXPECT_EQ(r.log, (std::vector<std::string>{"StopMove", "StartMove", "StartFly", "InFly", "Salto",
                                             "EndFly", "StartSlide"}));
  r.log.clear();
  // StartMove only sets the running state. The log below has no "StartMove" entry, because
  // MoveRunUpdate raises that event.
  body.StartMove();
  ch.body->SetVelocity({3, 3, 0});
  body.ResetParams();
  EXPECT_EQ(r.log, (std::vector<std::string>{"StopMove", "Rotate -1"}));
  EXPECT_FALSE(body.GetMove());
  EXPECT_EQ(ch.body->velocity(), Vec3(0));
  EXPECT_EQ(body.SideMove(), -1) << "faces right";
}

// The body reaches 1 up and down and 0.5 sideways. At y = 1.01 its feet are 0.01 above the floor,
// at y = 4.99 its top is 0.01 below the ceiling, and at x = 3.51 its side is at 4.01, just inside
// the wall. Poses are probed as placed, with no step to move them.
TEST(JumpingBody, ContactProbeFindsEachTouchedSide) {
  struct Case {
    const char* what;
    Vec3 at;
    ContactPlayer expect;
  };
  // Room: floor top y = 0, walls at x = +-4, ceiling at y = 6; the body is 2 tall, 1 wide.
  const Case cases[] = {
      {"open air", {0, 3, 0}, {}},
      {"on the floor", {0, 1.01f, 0}, {.Down = true}},
      {"against the left wall", {-3.51f, 3, 0}, {.Left = true}},
      {"against the right wall", {3.51f, 3, 0}, {.Right = true}},
      {"under the ceiling", {0, 4.99f, 0}, {.Up = true}},
      {"in the floor-left corner", {-3.51f, 1.01f, 0}, {.Left = true, .Down = true}},
  };
  for (const Case& c : cases) {
    TestWorld tw;
    room::Walls(4, 6);
    auto ch = room::MakeCharacter(c.at);
    NinjaPhysics body;
    room::Wire(body, ch);
    ContactPlayer got = body.GetContacts();
    EXPECT_EQ(got.Left, c.expect.Left) << c.what;
    EXPECT_EQ(got.Right, c.expect.Right) << c.what;
    EXPECT_EQ(got.Up, c.expect.Up) << c.what;
    EXPECT_EQ(got.Down, c.expect.Down) << c.what;
    EXPECT_EQ(body.CheckContact(), c.expect.Down) << c.what;
  }
}

TEST(JumpingBody, EndOfFlightFacesTheWallAndLocks) {
  struct Case {
    float x;
    int facing;
  };
  for (Case c : {Case{-3.51f, 1}, Case{3.51f, -1}}) {
    TestWorld tw;
    room::Walls(4, 6);
    auto ch = room::MakeCharacter({c.x, 3, 0});
    NinjaPhysics body;
    room::Wire(body, ch);
    Recorder r(body);
    // No collision was delivered and no step has run, so the side of the wall has to come from
    // probing the geometry.
    body.PlayerStopFly();
    EXPECT_EQ(body.SideMove(), c.facing) << c.x;
    EXPECT_TRUE(body.IsStop());
    // Only the last entry is checked: a turn may come before EndFly but not after it.
    EXPECT_EQ(r.log.back(), "EndFly");
  }
}

TEST(JumpingBody, RunningStepTurnsAwayFromWallsAndLeavesRunningOnceAirborne) {
  TestWorld tw;
  room::Walls(4, 6);
  auto ch = room::MakeCharacter({-3.51f, 1.01f, 0});
  NinjaPhysics body;
  room::Wire(body, ch);
  // Done before the Recorder is attached, so this turn is not in the log.
  body.CorrectRotate(1);  // facing the left wall
  Recorder r(body);
  body.MoveRunUpdate();
  EXPECT_TRUE(r.log.empty()) << "not running";
  body.StartMove();
  body.MoveRunUpdate();
  EXPECT_EQ(r.log, (std::vector<std::string>{"StartMove", "Rotate -1"}));
  body.MoveRunUpdate();
  EXPECT_EQ(r.Count("StartMove"), 2) << "raised on every running frame";

  // Out of reach of floor and walls, the first update raises InFly and drops running, which leaves
  // the second nothing to do.
  ch.object->transform().SetPosition({0, 3, 0});
  r.log.clear();
  body.MoveRunUpdate();
  body.MoveRunUpdate();
  EXPECT_EQ(r.log, (std::vector<std::string>{"InFly"})) << "exactly once";
  EXPECT_FALSE(body.GetMove());
}

TEST(JumpingBody, LeapDirectionTestRefusesOnlyStraightDownFromTheGround) {
  TestWorld tw;
  room::Walls(4, 6);
  auto ch = room::MakeCharacter({0, 1.01f, 0});
  NinjaPhysics body;
  room::Wire(body, ch);
  // The vector is tested as given: if it were normalised first, -1.0001 and -1 would get the same
  // answer. The diagonal below has y = -0.707, well inside the bound.
  EXPECT_FALSE(body.CheckJumpInDirection({0, -1.0001f, 0}));
  EXPECT_TRUE(body.CheckJumpInDirection({0, -1, 0})) << "the bound is -1 itself";
  EXPECT_TRUE(body.CheckJumpInDirection(glm::normalize(Vec3(1, -1, 0))));
  ch.object->transform().SetPosition({0, 3, 0});
  EXPECT_TRUE(body.CheckJumpInDirection({0, -2, 0})) << "in the air anything goes";
}

TEST(JumpingBody, NinjaLeapingIntoTheCeilingIsPushedOutOfItThePlayerIsNot) {
  // Both bodies leap into a low ceiling; on the frame the contact begins, the ninja has
  // stepped out of it by the contact's separation, the player is left to the simulation.
  float topAtContact[2] = {0, 0};
  for (int ninja = 0; ninja < 2; ++ninja) {
    TestWorld tw;
    room::Walls(4, 3.5f);
    auto ch = room::MakeCharacter({0, 1.01f, 0}, ninja ? kLayerEnemy : kLayerPlayer);
    std::unique_ptr<JumpingBody> body;
    if (ninja)
      body = std::make_unique<NinjaPhysics>();
    else
      body = std::make_unique<PlayerPhysics>();
    room::Wire(*body, ch);
    // The player starts blocked and the ninja does not; clearing the flag gives both the same
    // start.
    body->isBlock = false;
    bool touched = false;
    ch.relay->Enter.Add([&](const Collision&) { touched = true; });
    body->SetVelocityFly({0, 15, 0});
    // The top starts at 2.01, so the 1.49 to the ceiling takes about 0.1 s at 15 units a second.
    // The cap ends the loop if no contact comes, and the assert then fails.
    for (int f = 0; f < 30 && !touched; ++f) tw.Step();
    ASSERT_TRUE(touched);
    // The capsule is 2 tall and centred on its position, so adding 1 gives its top.
    topAtContact[ninja] = ch.object->transform().position().y + 1.0f;
  }
  EXPECT_LE(topAtContact[1], 3.5f + 1e-3f) << "ninja";
  EXPECT_GT(topAtContact[0], 3.5f + 0.05f) << "player";
}
