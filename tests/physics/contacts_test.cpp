/*
 * Checks what contact and trigger handlers are told, and when: enter, stay and exit, the normal,
 * the layer and the other object as seen from each side. Most tests put a ContactLog on one or
 * both objects, step the world so that they meet, and then read the recorded entries. Others cover
 * pairs that must pass through each other, handlers that change the world, and a scene that must
 * repeat exactly. Events are read after stepping, and a destroyed object needs further steps
 * before its exit is looked for.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

using namespace engine;
using namespace engine::testing_physics;

namespace {

class Contacts : public PhysicsTest {};

TEST_F(Contacts, LandingGivesOneEnterThenStaysThenOneExit) {
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 4});
  Rigidbody* body = DynamicCapsule("Ninja", {0, 1.5f, 0});
  body->SetConstraints(kFreezePositionZ | kFreezeRotation);
  auto* log = body->gameObject().AddComponent<ContactLog>();

  tw.Step(100);
  ASSERT_EQ(log->Count("enter"), 1);
  EXPECT_EQ(log->Count("exit"), 0);
  const Collision& enter = log->First("enter")->collision;
  ASSERT_GE(enter.contactCount(), 1);
  // The normal points from the floor up to the body, and a separation of zero or less means that
  // the shapes touch or overlap.
  for (const ContactPoint& p : enter.contacts) {
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);
    EXPECT_LE(p.separation, 0.0f);
  }
  EXPECT_EQ(enter.layer, kLayerMap);
  EXPECT_EQ(enter.gameObject->name(), "Floor");
  EXPECT_NEAR(body->transform().position().y, 1.0f, 0.02f);
  size_t afterLanding = log->entries.size();
  tw.Step(20);
  // Twenty steps must add exactly 20 entries, so a stay comes once per step however many contact
  // points there are, and a body lying still does not stop reporting.
  EXPECT_EQ(log->entries.size(), afterLanding + 20) << "a stay on every step while resting";
  EXPECT_EQ(log->Count("enter"), 1);

  body->SetVelocity({0, 8, 0});
  // Ten steps are 0.2 s, too short for a body thrown up at speed 8 to land again and add a second
  // enter.
  tw.Step(10);
  EXPECT_EQ(log->Count("exit"), 1);
  // Sequence shows a run of equal events as one, so the many stays appear here as a single entry.
  EXPECT_EQ((std::vector<std::string>{"enter", "stay", "exit"}), log->Sequence());
}

}  // namespace

namespace {

// A body launched at a surface: the first contact's normal and the layer reported.
TEST_F(Contacts, FirstContactNormalPointsFromTheSurfaceTowardsTheBody) {
  // The normal is the expected direction from the surface to the body, so it is opposite to the
  // launch velocity. The last case repeats the floor on another layer, to show that the reported
  // layer comes from the object hit.
  struct Case {
    const char* name;
    Vec3 boxPos, boxSize;
    int layer;
    Vec3 velocity;
    Vec3 normal;
  } cases[] = {
      {"floor", {0, -0.5f, 0}, {20, 1, 4}, kLayerMap, {0, -5, 0}, {0, 1, 0}},
      {"ceiling", {0, 3.5f, 0}, {20, 1, 4}, kLayerMap, {0, 12, 0}, {0, -1, 0}},
      {"right wall", {3, 0, 0}, {1, 20, 4}, kLayerMap, {10, 0, 0}, {-1, 0, 0}},
      {"room border", {0, -0.5f, 0}, {20, 1, 4}, kLayerBorder, {0, -5, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* box = StaticBox(c.name, c.boxPos, c.boxSize, c.layer);
    auto* boxLog = box->AddComponent<ContactLog>();
    Rigidbody* body = DynamicCapsule("Ninja", {0, 1.2f, 0});
    body->SetConstraints(kFreezePositionZ | kFreezeRotation);
    // Without gravity the launch velocity alone decides what is hit; otherwise the body could drop
    // away from the ceiling or the wall during the 40 steps.
    body->SetUseGravity(false);
    body->SetVelocity(c.velocity);
    auto* log = body->gameObject().AddComponent<ContactLog>();
    tw.Step(40);
    ASSERT_EQ(log->Count("enter"), 1);
    const Collision& hit = log->First("enter")->collision;
    EXPECT_EQ(hit.layer, c.layer);
    EXPECT_EQ(hit.collider->gameObject().name(), c.name);
    // A box without a Rigidbody is reported through its collider alone, so a handler has to expect
    // null here.
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_GT(hit.contactCount(), 0);
    for (const ContactPoint& p : hit.contacts) {
      EXPECT_NEAR(glm::dot(p.normal, c.normal), 1.0f, 1e-3f);
      EXPECT_LE(p.separation, 0.0f);
      EXPECT_EQ(p.otherCollider->gameObject().name(), c.name);
    }
    // The surface hears of it too, from its own side.
    ASSERT_EQ(boxLog->Count("enter"), 1);
    const Collision& seen = boxLog->First("enter")->collision;
    EXPECT_EQ(seen.rigidbody.Get(), body);
    EXPECT_EQ(seen.layer, kLayerPlayer);
    // Each side gets the normal pointing towards itself. For the floor case the body is told (0,
    // 1, 0) and the box (0, -1, 0).
    EXPECT_NEAR(glm::dot(seen.GetContact(0).normal, -c.normal), 1.0f, 1e-3f);
    // Both objects must be gone before the next case, as the room border is placed exactly where
    // the first floor stood.
    Destroy(box);
    Destroy(&body->gameObject());
    tw.Step();
  }
}

TEST_F(Contacts, ExitIsDeliveredWhenTheOtherObjectIsDestroyed) {
  SceneObject* floor = StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 4});
  Rigidbody* body = DynamicCapsule("Ninja", {0, 1.0f, 0});
  body->SetConstraints(kFreezePositionZ | kFreezeRotation);
  auto* log = body->gameObject().AddComponent<ContactLog>();
  tw.Step(10);
  ASSERT_EQ(log->Count("enter"), 1);
  Destroy(floor);
  tw.Step(2);
  ASSERT_EQ(log->Count("exit"), 1);
  const Collision& exit = log->First("exit")->collision;
  EXPECT_TRUE(exit.otherDestroyed);
  // The collider can no longer be reached in this exit, so a handler must check it, or
  // otherDestroyed, before use. The layer is kept in the record itself and stays readable.
  EXPECT_EQ(exit.collider, nullptr);
  EXPECT_EQ(exit.layer, kLayerMap) << "the record still says what it touched";
  EXPECT_EQ(exit.contactCount(), 0);
  tw.Step(30);
  EXPECT_LT(body->transform().position().y, 0.0f) << "nothing holds it any more";
}

TEST_F(Contacts, DisabledColliderEndsItsContactsAndComesBack) {
  SceneObject* floor = StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 4});
  Rigidbody* body = DynamicCapsule("Ninja", {0, 1.0f, 0});
  body->SetConstraints(kFreezePositionZ | kFreezeRotation);
  auto* log = body->gameObject().AddComponent<ContactLog>();
  tw.Step(5);
  floor->GetComponent<BoxCollider>()->SetEnabled(false);
  tw.Step();
  ASSERT_EQ(log->Count("exit"), 1);
  // The floor object still exists and only its collider is off, so this exit must differ from one
  // caused by destruction.
  EXPECT_FALSE(log->First("exit")->collision.otherDestroyed);
  // The body began to fall during the step without a floor. Putting it back at rest height with no
  // speed makes the second enter come from the collider's return and not from a new fall.
  body->transform().SetPosition({0, 1.0f, 0});
  body->SetVelocity(Vec3(0));
  floor->GetComponent<BoxCollider>()->SetEnabled(true);
  tw.Step(5);
  EXPECT_EQ(log->Count("enter"), 2);
  EXPECT_NEAR(body->transform().position().y, 1.0f, 0.02f);
}

TEST_F(Contacts, TriggersReportEnterAndExitToBothSidesAndPushNothing) {
  SceneObject* zone = MakeObject("Pickup", {0, 0, 0}, kLayerDefault);
  AddBox(zone, {2, 2, 2}, true);
  auto* zoneLog = zone->AddComponent<ContactLog>();
  Rigidbody* ball = DynamicSphere("Ball", {0, 3, 0}, 0.3f, kLayerPlayer);
  auto* ballLog = ball->gameObject().AddComponent<ContactLog>();
  tw.Step(60);
  EXPECT_LT(ball->transform().position().y, -3.0f) << "fell straight through";
  // The list holds no plain enter, which would mean that the zone had collided with the ball
  // instead of just noticing it.
  EXPECT_EQ((std::vector<std::string>{"trigger-enter", "trigger-exit"}), zoneLog->Sequence());
  EXPECT_EQ((std::vector<std::string>{"trigger-enter", "trigger-exit"}), ballLog->Sequence());
  // Each side's record describes the other one: the zone is given the ball's layer and body, the
  // ball is given the zone object.
  EXPECT_EQ(zoneLog->First("trigger-enter")->trigger.layer, kLayerPlayer);
  EXPECT_EQ(zoneLog->First("trigger-enter")->trigger.rigidbody.Get(), ball);
  EXPECT_EQ(ballLog->First("trigger-enter")->trigger.gameObject.Get(), zone);
}

TEST_F(Contacts, TriggerExitWhenTheBodyInsideIsDestroyed) {
  SceneObject* zone = MakeObject("Zone", {0, 0, 0}, kLayerDefault);
  AddBox(zone, {4, 4, 4}, true);
  auto* log = zone->AddComponent<ContactLog>();
  Rigidbody* ball = DynamicSphere("Ball", {0, 0, 0}, 0.3f);
  // The ball floats at the centre of the zone, so destroying it is the only thing here that can
  // cause an exit.
  ball->SetUseGravity(false);
  tw.Step(3);
  ASSERT_EQ(log->Count("trigger-enter"), 1);
  Destroy(&ball->gameObject());
  tw.Step(2);
  ASSERT_EQ(log->Count("trigger-exit"), 1);
  EXPECT_TRUE(log->First("trigger-exit")->trigger.otherDestroyed);
  EXPECT_EQ(log->First("trigger-exit")->trigger.gameObject, nullptr);
}

TEST_F(Contacts, StaticAndKinematicShapesDoNotReportContactsWithEachOther) {
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 4});
  // The lift's lower face is at 0.2 - 0.5 = -0.3, so it is sunk 0.3 into the floor. The log stays
  // empty although the shapes overlap, not because they miss each other.
  SceneObject* lift = MakeObject("Lift", {0, 0.2f, 0}, kLayerMap);
  AddBox(lift, {1, 1, 1});
  lift->AddComponent<Rigidbody>()->SetIsKinematic(true);
  auto* log = lift->AddComponent<ContactLog>();
  tw.Step(5);
  EXPECT_TRUE(log->entries.empty());
}

TEST_F(Contacts, IgnoredLayerPairsPassThroughEachOther) {
  physics().IgnoreLayerCollision(kLayerPlayer, kLayerMap);
  // Asks with the layers in the opposite order to the call above: the rule belongs to the pair and
  // has no direction.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kLayerMap, kLayerPlayer));
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 4});
  Rigidbody* body = DynamicCapsule("Ninja", {0, 1.5f, 0});
  auto* log = body->gameObject().AddComponent<ContactLog>();
  tw.Step(60);
  EXPECT_TRUE(log->entries.empty());
  EXPECT_LT(body->transform().position().y, -1.0f);
}

// Handlers may change the world: destroy the other side, add colliders, query. Events are
// delivered after the step, so none of this reaches into Bullet while it runs.
struct Smasher : Component {
  // Must end at 1: the first contact destroys the glass, so a second enter would mean that it was
  // still solid.
  int hits = 0;
  bool sawRay = false;
  // Runs while events are being handed out, and on purpose does what could upset that: it destroys
  // the object just reported, adds a new body and queries the world at once.
  void OnCollisionEnter(const Collision& c) override {
    ++hits;
    Destroy(&c.collider->gameObject());
    SceneObject* debris = CreateObject("Debris");
    // Three units along x puts the debris right on the line of the ray below, well within its
    // reach of 10.
    debris->transform().SetPosition(transform().position() + Vec3(3, 0, 0));
    debris->AddComponent<SphereCollider>();
    debris->AddComponent<Rigidbody>();
    sawRay = Physics::Raycast(transform().position(), {1, 0, 0}, 10);
  }
};

TEST_F(Contacts, HandlersMayChangeTheWorldWhileEventsAreDelivered) {
  StaticBox("Glass", {0, -0.5f, 0}, {20, 1, 4}, kLayerBreakable);
  Rigidbody* body = DynamicCapsule("Ninja", {0, 1.5f, 0});
  auto* smasher = body->gameObject().AddComponent<Smasher>();
  tw.Step(60);
  EXPECT_EQ(smasher->hits, 1);
  EXPECT_TRUE(smasher->sawRay) << "the new debris is seen by a query right away";
  EXPECT_LT(body->transform().position().y, 0.0f) << "the glass is gone";
}

}  // namespace

namespace {

TEST_F(Contacts, IgnoredColliderPairsPassThroughWhileOthersStillCollide) {
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 4});
  // The crate shares the floor's layer, so only the rule for this pair of colliders can let the
  // body through one and stop it on the other. Without it the capsule would rest on the crate's
  // top at 1.1, with its centre at 2.1.
  SceneObject* crate = StaticBox("Crate", {0, 1, 0}, {2, 0.2f, 2}, kLayerMap);
  CapsuleCollider* capsule = nullptr;
  Rigidbody* body = DynamicCapsule("Ninja", {0, 3, 0}, kLayerPlayer, &capsule);
  body->SetConstraints(kFreezePositionZ | kFreezeRotation);
  Physics::IgnoreCollision(capsule, crate->GetComponent<BoxCollider>());
  tw.Step(80);
  EXPECT_NEAR(body->transform().position().y, 1.0f, 0.02f) << "through the crate, onto the floor";
  EXPECT_TRUE(physics().GetIgnoreCollision(crate->GetComponent<BoxCollider>(), capsule));
}

// The same scene run twice gives the same numbers: nothing in the world depends on
// addresses or hash order.
TEST(PhysicsDeterminism, SameSceneSameResult) {
  auto run = [] {
    // Each call builds its own world and drops it on return, so the second run starts from nothing
    // that the first one left behind.
    TestWorld tw{{.frameTime = 0.02f}};
    auto box = [](Vec3 p, Vec3 size) {
      SceneObject* o = CreateObject("Box");
      o->SetLayer(kLayerMap);
      o->transform().SetPosition(p);
      o->AddComponent<BoxCollider>()->SetSize(size);
    };
    box({0, -0.5f, 0}, {20, 1, 4});
    box({3, 2, 0}, {1, 0.3f, 4});
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 8; ++i) {
      SceneObject* o = CreateObject("Ball");
      o->transform().SetPosition({-3.0f + i * 0.9f, 2.0f + i * 0.7f, 0});
      o->AddComponent<SphereCollider>()->SetRadius(0.4f);
      auto* rb = o->AddComponent<Rigidbody>();
      // Odd balls move right at 2 and even ones left at 1, which drives neighbours towards each
      // other so that the result depends on the order in which contacts are solved.
      rb->SetVelocity({i % 2 ? 2.0f : -1.0f, 0, 0.5f});
      bodies.push_back(rb);
    }
    tw.Step(150);
    // The positions are copied out as 8 * 3 = 24 plain numbers, since the body pointers must not
    // be used once this run's world is gone.
    std::vector<float> out;
    for (Rigidbody* rb : bodies)
      for (int k = 0; k < 3; ++k) out.push_back(rb->transform().position()[k]);
    return out;
  };
  // Compares the floats exactly. A tolerance would hide small differences in contact order, which
  // are what this test looks for.
  EXPECT_EQ(run(), run());
}

}  // namespace
