/*
 * Takes a soldier's bone bodies through a knockdown: held by the animation, thrown by a force,
 * lying on the floor, then blended back into a get-up clip. Two helpers build the floor and the
 * figure, and each test disables the animator before it hands the bones to physics. After that the
 * tests step the world and compare positions, velocities and joint distances with the rig's rest
 * pose or with a freshly sampled clip. The order matters, because an enabled animator would go on
 * posing the same bones that the bodies move.
 */
#include "engine/anim/ragdoll.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/character_controllers.h"
#include "engine/anim/clips.h"
#include "engine/anim/ragdoll_blender.h"
#include "engine/anim/rig.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

void Floor() {
  SceneObject* floor = CreateObject("floor");
  floor->SetLayer(kLayerMap);
  // The box is one unit high and centred at -0.5, so its top face lies at y = 0 and a bone's y is
  // its height above the floor.
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->SetSize({400, 1, 40});
}

struct Figure {
  SceneObject* root = nullptr;
  Rig* rig = nullptr;
  Ragdoll* ragdoll = nullptr;
  Animator* animator = nullptr;
  RagdollBlender* blender = nullptr;
};

// A soldier standing at the origin, animated, with its bone bodies.
Figure Soldier() {
  Figure f;
  Construction c;
  f.root = CreateObject("soldier");
  f.root->transform().SetEulerAngles({0, 90, 0});
  SceneObject* model = CreateObject("Model", f.root);
  f.rig = model->AddComponent<Rig>();
  // The rig is built before the ragdoll, whose Build takes the finished rig as its input.
  f.rig->Build(Looks::Soldier());
  f.animator = model->AddComponent<Animator>();
  f.animator->SetController(Controllers::Soldier());
  f.ragdoll = model->AddComponent<Ragdoll>();
  f.ragdoll->Build(*f.rig, kLayerEnemyRagdoll);
  f.blender = model->AddComponent<RagdollBlender>();
  return f;
}

float Rest(const Rig& rig, Bone a, Bone b) {
  // A distance between two joints does not depend on where the figure stands or how it is turned.
  // That is why this length, taken in rig space from the rest pose, can be compared with world
  // positions of a fallen body.
  Pose rest = rig.restPose();
  RigSpacePose rs;
  ToRigSpace(rest, rs);
  return Distance(rs.position[static_cast<size_t>(a)], rs.position[static_cast<size_t>(b)]);
}

}  // namespace

TEST(Ragdoll, KnockedDownFigureFallsAndRestsOnTheFloorInOnePiece) {
  TestWorld tw;
  Floor();
  Figure f = Soldier();
  tw.Step(10);
  for (const auto& rb : f.ragdoll->rigidbodies())
    ASSERT_TRUE(rb->isKinematic()) << "animated figures start kinematic";
  Vec3 hipsBefore = f.ragdoll->Hips()->position();

  f.animator->SetEnabled(false);
  f.ragdoll->SetMask(kLayerEnemyDeadParts);
  f.ragdoll->AddForce({100, 40, 0});
  // The lowest point is tracked over all 240 frames, so a bone that dips through the floor and
  // comes back up is caught too. The huge start value gives way to the first bone measured.
  float lowest = 1e9f;
  for (int i = 0; i < 240; ++i) {
    tw.Step();
    for (const auto& o : f.ragdoll->objects())
      lowest = std::min(lowest, o->transform().position().y);
  }
  for (const auto& o : f.ragdoll->objects()) EXPECT_EQ(o->layer(), kLayerEnemyDeadParts);
  EXPECT_GT(f.ragdoll->Hips()->position().x, hipsBefore.x + 0.5f) << "the blow moved it";
  EXPECT_LT(f.ragdoll->Hips()->position().x, hipsBefore.x + 12) << "but not across the building";
  EXPECT_GT(lowest, -0.05f) << "no bone sank through the floor";
  for (const auto& rb : f.ragdoll->rigidbodies()) {
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_LT(Magnitude(rb->velocity()), 0.3f) << rb->gameObject().name() << " still moving";
  }
  // Joints held: linked bones are as far apart as in the rig.
  struct Link {
    Bone a, b;
  };
  // The pairs sample the trunk, one arm, one leg and a hip joint. A joint stretched or squeezed by
  // more than 0.08 fails.
  for (Link l :
       {Link{Bone::Hips, Bone::Spine2}, Link{Bone::Spine2, Bone::Head},
        Link{Bone::RightUpperArm, Bone::RightLowerArm},
        Link{Bone::LeftUpperLeg, Bone::LeftLowerLeg}, Link{Bone::Hips, Bone::RightUpperLeg}}) {
    float d = Distance(f.rig->bone(l.a)->position(), f.rig->bone(l.b)->position());
    EXPECT_NEAR(d, Rest(*f.rig, l.a, l.b), 0.08f) << BoneName(l.a) << " - " << BoneName(l.b);
  }
}

TEST(Ragdoll, BonesStayInsideTheRoomDepth) {
  TestWorld tw;
  Floor();
  Figure f = Soldier();
  float range = 0.4f;
  // DepthRange is static and the lambda holds a reference to the local range, so the hook has to
  // be cleared before this test returns, or later ragdolls would call into a dead variable.
  Ragdoll::DepthRange = [&](float& lo, float& hi) {
    lo = -range;
    hi = range;
    return true;
  };
  tw.Step(2);
  f.animator->SetEnabled(false);
  f.ragdoll->AddForce({20, 30, 80});  // mostly out of the screen
  float worst = 0;
  for (int i = 0; i < 150; ++i) {
    tw.Step();
    for (const auto& rb : f.ragdoll->rigidbodies())
      worst = std::max(worst, std::fabs(rb->position().z));
  }
  Ragdoll::DepthRange = nullptr;
  // The limit may give by 0.05: with a range of 0.4, a body at z = 0.45 or -0.45 still passes.
  EXPECT_LE(worst, range + 0.05f);
}

TEST(Ragdoll, VelocityOfTheCharacterIsHandedOverAndCanBeZeroed) {
  TestWorld tw;
  Figure f = Soldier();
  auto* body = CreateObject("body")->AddComponent<Rigidbody>();
  body->SetVelocity({4, 2, 0});
  body->SetAngularVelocity({0, 0, 3});
  tw.Step();
  f.animator->SetEnabled(false);
  f.ragdoll->SetForceRigidbody(body);
  // No step is taken after the hand-over, so gravity cannot have changed the velocities and they
  // can be compared exactly. The spin of 3 about z does not show in the bones' linear velocity
  // either.
  for (const auto& rb : f.ragdoll->rigidbodies()) {
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_EQ(rb->velocity(), Vec3(4, 2, 0));
  }
  f.ragdoll->ZeroVelocity();
  for (const auto& rb : f.ragdoll->rigidbodies()) EXPECT_EQ(rb->velocity(), Vec3(0));
}

TEST(RagdollBlender, BlendsFromWhereTheRagdollLiesIntoTheAnimationAndReportsDone) {
  TestWorld tw;
  Floor();
  Figure f = Soldier();
  int done = 0;
  f.blender->BlendComplete.Add([&] { ++done; });
  tw.Step(5);
  f.animator->SetEnabled(false);
  f.ragdoll->AddForce({60, 20, 0});
  tw.Step(200);
  Vec3 lying = f.ragdoll->Hips()->position();

  // What an enemy does to get up: stand its object where the hips lie, then blend.
  Vec3 p = f.root->transform().position();
  // Only x follows the hips; the root keeps its own height and depth. The move comes before
  // StartGetUp, so the blend begins with the root already in its new place.
  f.root->transform().SetPosition({lying.x, p.y, p.z});
  f.blender->StartGetUp();
  EXPECT_NEAR(Distance(f.ragdoll->Hips()->position(), lying), 0, 1e-4f)
      << "moving the root does not make the body jump";
  tw.Step();
  EXPECT_TRUE(f.blender->isBlending());
  EXPECT_LT(Distance(f.ragdoll->Hips()->position(), lying), 0.05f)
      << "the blend starts at the ragdoll's pose";
  for (const auto& rb : f.ragdoll->rigidbodies()) EXPECT_TRUE(rb->isKinematic());

  std::string state;
  // The state name is read again on each frame, so after the loop it names the clip that was
  // playing as the blend ended.
  while (f.blender->isBlending() && done == 0) {
    tw.Step();
    auto info = f.animator->GetCurrentAnimatorStateInfo(0);
    state = info.name ? *info.name : "";
  }
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(f.blender->isBlending());
  // A fatal check, because the name is used to look up a clip below and the result is
  // dereferenced.
  ASSERT_TRUE(state == "GetUpBack" || state == "GetUpFront") << state;
  // The last blended frame is the animated pose itself.
  Pose expect = f.rig->restPose();
  // The phase is capped at 1, since the state's normalized time may have run past the end of the
  // clip.
  Clips::Find(state)->SamplePhase(
      std::min(1.0f, f.animator->GetCurrentAnimatorStateInfo(0).normalizedTime), expect);
  for (Bone b : {Bone::Hips, Bone::Spine2, Bone::Head, Bone::LeftUpperLeg, Bone::RightLowerArm}) {
    Quat got = f.rig->bone(b)->localRotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // of 0.9999 allows a difference of about 1.6 degrees.
    EXPECT_GT(std::fabs(glm::dot(got, expect[b].rotation)), 0.9999f) << BoneName(b);
  }
  EXPECT_LT(Distance(f.rig->bone(Bone::Hips)->localPosition(), expect[Bone::Hips].position), 1e-3f);
  tw.Step(5);
  EXPECT_EQ(done, 1) << "reported once";
}

TEST(Ragdoll, PhysicalBonesUnderARunningAnimatorDoNotGatherSpeed) {
  TestWorld tw;
  Floor();
  Figure f = Soldier();
  tw.Step(2);
  f.animator->SetEnabled(false);
  f.ragdoll->AddForce({0, 10, 0});
  tw.Step(60);
  f.animator->SetEnabled(true);  // a respawn: animated again, the bodies left physical
  // Bodies that are still physical while the animator places their bones could pick up speed from
  // gravity frame after frame; a long run makes such a build-up visible.
  tw.Step(120);
  for (const auto& rb : f.ragdoll->rigidbodies())
    EXPECT_LT(Magnitude(rb->velocity()), 1.0f) << rb->gameObject().name();
  EXPECT_NEAR(f.ragdoll->Hips()->localPosition().y, f.rig->restPose()[Bone::Hips].position.y, 0.3f)
      << "the animation holds the figure up";
}
