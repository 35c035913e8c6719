/*
 * Checks how rigid bodies move: frozen axes, force modes, gravity, teleports, kinematic motion,
 * pausing, joints and colliders on child objects. A test builds a small scene with the fixture's
 * helpers, advances it through tw.Step and reads the result back from the same Rigidbody or
 * through a raycast. One step covers 0.02 s, and most expected numbers are built on that. A force
 * shows in the velocity only after the next step, so the order of push, step and check matters.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"

#include "physics_fixture.h"

using namespace engine;
using namespace engine::testing_physics;

namespace {

class Bodies : public PhysicsTest {};

// Counts the fixed steps its object sees.
struct FixedCounter : Component {
  // The paused-world test sets this back to zero after one warm-up step, so that the 25 steps
  // after it must count exactly 25.
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

TEST_F(Bodies, PlaneLockedCapsuleRestsOnBoxAndIgnoresOffPlanePushes) {
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 4});
  Rigidbody* body = DynamicCapsule("Ninja", {0.3f, 3, 0});
  body->SetConstraints(kFreezePositionZ | kFreezeRotation);
  // The pushes are repeated on all 60 steps and compared exactly, not within a tolerance, so even
  // a tiny drift in z or rotation that builds up from step to step fails the test.
  for (int i = 0; i < 60; ++i) {
    body->AddForce({0, 0, 40}, ForceMode::Impulse);
    body->AddTorque({15, -20, 25}, ForceMode::Impulse);
    // The point of attack lies off the centre, so this one push would both shift and turn an
    // unlocked body.
    body->AddForceAtPosition({0, 0, 30}, body->position() + Vec3(0, 0.9f, 0.4f),
                             ForceMode::Impulse);
    tw.Step();
    ASSERT_EQ(body->transform().position().z, 0.0f) << "step " << i;
    ASSERT_EQ(body->transform().rotation(), Identity()) << "step " << i;
    ASSERT_EQ(body->velocity().z, 0.0f);
    ASSERT_EQ(body->angularVelocity(), Vec3(0));
  }
  body->SetVelocity({0, 0, 0});
  tw.Step(60);
  // The floor's top is at -0.5 + 0.5 = 0 and the capsule reaches 1 below its centre, so the centre
  // rests at 1.
  EXPECT_NEAR(body->transform().position().y, 1.0f, 0.02f) << "rests on the box";
  EXPECT_NEAR(body->velocity().y, 0.0f, 0.05f);
}

TEST_F(Bodies, VelocityAlongAFrozenAxisIsDroppedAtTheStep) {
  Rigidbody* body = DynamicSphere("Shell", {0, 0, 0}, 0.2f);
  body->SetUseGravity(false);
  body->SetConstraints(kFreezePositionZ);
  body->SetVelocity({1, 2, 3});
  tw.Step();
  // Only the z part is lost. The free axes keep their speed exactly, and x moves 1 * 0.02 = 0.02
  // in the single step.
  EXPECT_EQ(body->velocity(), Vec3(1, 2, 0));
  EXPECT_NEAR(body->transform().position().x, 0.02f, 1e-5f);
  EXPECT_EQ(body->transform().position().z, 0.0f);
}

TEST_F(Bodies, StoppedBodyHoldsItsPoseUnderGravityAndPushes) {
  Rigidbody* body = DynamicCapsule("Ninja", {2, 3, 0});
  body->SetConstraints(kFreezeAll);
  body->AddForce({50, 50, 50}, ForceMode::Impulse);
  tw.Step(30);
  EXPECT_EQ(body->transform().position(), Vec3(2, 3, 0));
  EXPECT_EQ(body->velocity(), Vec3(0));
  // Releasing the body also shows that the impulse given while it was frozen was not saved up: a
  // stored upward push would lift it, but it has to be below its old height after 10 steps.
  body->SetConstraints(kFreezePositionZ | kFreezeRotation);
  tw.Step(10);
  EXPECT_LT(body->transform().position().y, 3.0f) << "free again: it falls";
}

TEST_F(Bodies, ForceModesChangeVelocityByTheirRules) {
  // Force and Acceleration are scaled by the step time, Impulse and VelocityChange are not; Force
  // and Impulse are divided by the mass, the other two are not. The expected speeds are therefore
  // 0.1, 0.2, 5 and 10.
  struct Case {
    ForceMode mode;
    float expectedVy;  // after one 0.02 s step, mass 2, push 10 up, no gravity
  } cases[] = {
      {ForceMode::Force, 10.0f / 2 * 0.02f},
      {ForceMode::Acceleration, 10.0f * 0.02f},
      {ForceMode::Impulse, 10.0f / 2},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const Case& c : cases) {
    Rigidbody* body = DynamicSphere("Ball", {0, 0, 0}, 0.5f);
    body->SetMass(2);
    body->SetUseGravity(false);
    body->SetAngularDrag(0);
    body->AddForce({0, 10, 0}, c.mode);
    EXPECT_EQ(body->velocity(), Vec3(0)) << "applied at the step, not before";
    tw.Step();
    EXPECT_NEAR(body->velocity().y, c.expectedVy, 1e-4f) << static_cast<int>(c.mode);
    Destroy(&body->gameObject());
    // Lets the destroyed ball go before the next case puts a new one at the same origin, where two
    // balls would overlap and push each other.
    tw.Step();
  }
}

TEST_F(Bodies, GravityIsReadEveryStepAndCanBeTurnedOffPerBody) {
  Rigidbody* falling = DynamicSphere("Falling", {0, 100, 0}, 0.5f);
  Rigidbody* floating = DynamicSphere("Floating", {5, 100, 0}, 0.5f);
  floating->SetUseGravity(false);
  Physics::SetGravity({0, -20, 0});
  tw.Step(10);
  // Ten steps last 0.2 s, so a gravity of -20 gives -4.
  EXPECT_NEAR(falling->velocity().y, -20 * 0.2f, 1e-3f);
  EXPECT_EQ(floating->velocity(), Vec3(0));
  EXPECT_EQ(floating->transform().position(), Vec3(5, 100, 0));
  Physics::SetGravity({0, 0, 0});
  tw.Step(5);
  // With gravity set to zero the speed stays at -4. A body that had kept the gravity it was
  // created with would have gone on speeding up.
  EXPECT_NEAR(falling->velocity().y, -4.0f, 1e-3f);
}

TEST_F(Bodies, CodeThatMovesTheTransformTeleportsTheBody) {
  Rigidbody* body = DynamicSphere("Ball", {0, 0, 0}, 0.5f);
  body->SetUseGravity(false);
  body->SetVelocity({1, 0, 0});
  tw.Step();
  body->transform().SetPosition({10, 5, 0});
  tw.Step();
  // The step after the teleport starts from the new place and adds one step of travel: 10 + 1 *
  // 0.02 = 10.02. Had the body kept its own pose, x would be near 0.04.
  EXPECT_NEAR(body->transform().position().x, 10.02f, 1e-4f);
  EXPECT_NEAR(body->transform().position().y, 5.0f, 1e-5f);
  EXPECT_EQ(body->velocity(), Vec3(1, 0, 0)) << "a teleport keeps the velocity";
}

TEST_F(Bodies, KinematicSwitchKeepsLayersAndFreezes) {
  // The Border lies between the capsule and the floor, so the final height tells whether the
  // ignored pair survived the switch. If it were lost, the capsule would stop on the Border's top
  // at 2.1, with its centre at 3.1 instead of 1.
  physics().IgnoreLayerCollision(kLayerPlayer, kLayerBorder);
  StaticBox("Border", {0, 2, 0}, {4, 0.2f, 4}, kLayerBorder);
  StaticBox("Floor", {0, -0.5f, 0}, {4, 1, 4}, kLayerMap);
  Rigidbody* body = DynamicCapsule("Ninja", {0, 4, 0});
  body->SetConstraints(kFreezePositionZ | kFreezeRotation);
  body->SetIsKinematic(true);
  tw.Step(20);
  EXPECT_EQ(body->transform().position(), Vec3(0, 4, 0)) << "kinematic: gravity does not move it";
  // At 3.5 the capsule's lower end is at 2.5, still clear of the Border's top at 2.1, so the fall
  // starts without an overlap.
  body->transform().SetPosition({0, 3.5f, 0});
  tw.Step();
  EXPECT_EQ(body->transform().position(), Vec3(0, 3.5f, 0));

  body->SetIsKinematic(false);
  // Sideways pushes and torques run through the whole fall, because the freezes were set before
  // the body became kinematic and must still hold once it is dynamic again.
  for (int i = 0; i < 120; ++i) {
    body->AddForce({0, 0, 30}, ForceMode::Impulse);
    body->AddTorque({5, 5, 5}, ForceMode::Impulse);
    tw.Step();
  }
  EXPECT_EQ(body->gameObject().layer(), kLayerPlayer);
  EXPECT_EQ(body->transform().position().z, 0.0f);
  EXPECT_EQ(body->transform().rotation(), Identity());
  EXPECT_NEAR(body->transform().position().y, 1.0f, 0.02f)
      << "fell through the Border, landed on the Map";
}

TEST_F(Bodies, KinematicBodyMovedByMovePositionCarriesWhatRestsOnIt) {
  SceneObject* lift = MakeObject("Lift", {0, 0, 0}, kLayerMap);
  AddBox(lift, {4, 1, 4});
  auto* liftBody = lift->AddComponent<Rigidbody>();
  liftBody->SetIsKinematic(true);
  Rigidbody* box = DynamicSphere("Crate", {0, 1.0f, 0}, 0.5f);
  tw.Step(30);
  float restY = box->transform().position().y;
  for (int i = 0; i < 50; ++i) {
    // Each target is built from the pose reached so far, so a move that came late or fell short
    // would leave the lift below 1 after 50 * 0.02. The ball on top must rise by the same amount,
    // within 0.05.
    liftBody->MovePosition(lift->transform().position() + Vec3(0, 0.02f, 0));
    tw.Step();
  }
  EXPECT_NEAR(lift->transform().position().y, 1.0f, 1e-4f);
  EXPECT_NEAR(box->transform().position().y, restY + 1.0f, 0.05f);
}

TEST_F(Bodies, PausedWorldHoldsBodiesWhileFixedUpdateRuns) {
  Rigidbody* body = DynamicSphere("Ball", {0, 10, 0}, 0.5f);
  auto* counter = body->gameObject().AddComponent<FixedCounter>();
  tw.runtime().SetPhysicsPaused(true);
  tw.Step();  // a new component's fixed updates begin after its Start
  counter->steps = 0;
  tw.Step(25);
  EXPECT_EQ(counter->steps, 25);
  EXPECT_EQ(body->transform().position(), Vec3(0, 10, 0));
  // The pause is set before the first step, so the count is still zero here even though
  // FixedUpdate has run all along.
  EXPECT_EQ(physics().stepCount(), 0);
  tw.runtime().SetPhysicsPaused(false);
  tw.Step(5);
  EXPECT_LT(body->transform().position().y, 10.0f);

  // A second way to hold the world: the runtime is no longer paused, but its steps leave the
  // bodies alone until Simulate is called directly.
  Physics::SetAutoSimulation(false);
  Vec3 held = body->transform().position();
  tw.Step(5);
  EXPECT_EQ(body->transform().position(), held);
  Physics::Simulate(0.02f);
  EXPECT_LT(body->transform().position().y, held.y) << "stepping by hand still works";
  Physics::SetAutoSimulation(true);
}

TEST(PhysicsClock, SlowMotionKeepsFiftyStepsPerRealSecond) {
  TestWorld tw{{.frameTime = 1.0f / 60.0f}};
  Time::SetTimeScale(0.1f);
  // The fixed step shrinks with the time scale. One real second is 0.1 s of game time, and 0.1 /
  // 0.002 = 50 steps; with the step left at 0.02 there would be only 5.
  Time::SetFixedDeltaTime(0.02f * 0.1f);
  int64_t before = PhysicsWorld::Current()->stepCount();
  tw.StepSeconds(1.0);
  EXPECT_EQ(PhysicsWorld::Current()->stepCount() - before, 50);
}

TEST_F(Bodies, ColliderOnAChildMovesWithTheBodyAndReportsItself) {
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 4});
  SceneObject* root = MakeObject("Player", {0, 3, 0}, kLayerPlayer);
  auto* rb = root->AddComponent<Rigidbody>();
  rb->SetConstraints(kFreezePositionZ | kFreezeRotation);
  SceneObject* rig = CreateObject("Rig", root);
  rig->SetLayer(kLayerPlayer);
  rig->transform().SetLocalPosition({0, 1, 0});
  auto* capsule = rig->AddComponent<CapsuleCollider>();
  // Both objects get a log because the contact must reach the collider's own object and the one
  // that holds the body, once each. On the root, thisCollider tells which child was touched.
  auto* rootLog = root->AddComponent<ContactLog>();
  auto* rigLog = rig->AddComponent<ContactLog>();
  tw.Step(100);
  EXPECT_EQ(capsule->attachedRigidbody(), rb);
  EXPECT_NEAR(root->transform().position().y, 0.0f, 0.02f)
      << "the capsule's bottom sits 1 below its centre";
  ASSERT_EQ(rootLog->Count("enter"), 1);
  ASSERT_EQ(rigLog->Count("enter"), 1);
  EXPECT_EQ(rootLog->First("enter")->collision.thisCollider.Get(), capsule);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-5, 1, 0}, {1, 0, 0}, hit, 10, Layers::Bit(kLayerPlayer)));
  EXPECT_EQ(hit.collider.Get(), capsule);
  EXPECT_EQ(hit.rigidbody.Get(), rb);
  // The ray runs through the capsule's centre at height 1 and meets its side at x = -0.5, which is
  // 4.5 from the start at -5.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(Bodies, JointHoldsABoneAtItsAnchor) {
  SceneObject* bone = MakeObject("Bone", {1, 5, 0}, kLayerEnemyRagdoll);
  bone->AddComponent<SphereCollider>()->SetRadius(0.2f);
  bone->AddComponent<Rigidbody>();
  auto* joint = bone->AddComponent<CharacterJoint>();
  joint->anchor = {-1, 0, 0};  // the world point (0, 5, 0)
  // Wide limits let the bone swing down freely. It may turn about the anchor but has to stay 1
  // away from it, the length of the anchor offset.
  joint->swing1Limit = joint->swing2Limit = 170;
  tw.Step(100);
  EXPECT_NEAR(Distance(bone->transform().position(), Vec3(0, 5, 0)), 1.0f, 0.05f);
  EXPECT_LT(bone->transform().position().y, 4.5f) << "it swung down";
}

}  // namespace

namespace {

TEST_F(Bodies, ReparentedColliderJoinsAndLeavesBodies) {
  Rigidbody* carrier = DynamicSphere("Carrier", {0, 0, 0}, 0.5f);
  carrier->SetUseGravity(false);
  SceneObject* part = MakeObject("Part", {3, 0, 0}, kLayerDefault);
  auto* box = AddBox(part, {1, 1, 1});
  tw.Step();
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  part->SetParent(&carrier->gameObject());
  carrier->SetVelocity({0, 5, 0});
  // Ten steps at speed 5 lift the carrier and its new part by 1. The part's lower face, half a
  // unit below its centre, is then at 0.5, where the ray from below meets it.
  tw.Step(10);
  EXPECT_EQ(box->attachedRigidbody(), carrier);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, -5, 0}, {0, 1, 0}, hit, 20));
  EXPECT_EQ(hit.collider.Get(), box);
  EXPECT_NEAR(hit.point.y, 1.0f - 0.5f, 0.02f) << "moved up with its new body";
  part->SetParent(nullptr);
  tw.Step(10);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  ASSERT_TRUE(Physics::Raycast({3, -5, 0}, {0, 1, 0}, hit, 20));
  // The carrier has gone up by another 1 in the meantime, so a box still tied to it would be hit
  // at 1.5.
  EXPECT_NEAR(hit.point.y, 0.5f, 0.02f) << "left behind once static again";
}

}  // namespace
