/*
 * Checks inverse kinematics on three levels: the bare solver functions on points, the components
 * that run them on transforms each frame, and hand goals set from inside the animator's IK pass.
 * The solver tests work out joint positions and measure bone lengths and the distance to the
 * target. The component tests move a target or a goal, step the world and read the transforms,
 * since nothing moves until a step has run. Targets lie within the chain's length unless the test
 * is about being out of reach.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/ik_math.h"
#include "engine/anim/ik_solvers.h"
#include "engine/anim/rig.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

// The solver returns rotations, not positions, so the joints are rebuilt from them: the first
// turns the upper bone about the root, the second the lower one about the middle joint.
TEST(TwoBoneIK, ReachesWhatIsInReachAndPointsAtWhatIsNot) {
  const Vec3 a(0, 0, 0), b(0, -1, 0), c(0, -2, 0);  // a straight leg, 1 + 1 long
  struct Case {
    Vec3 target;
    bool reachable;
  };
  // The bones reach 2 units at most. The first three targets are closer than that; the last is
  // sqrt(18) = 4.24 away, so only the direction of the limb can be right.
  for (Case k : {Case{{0, -1.5f, 0.3f}, true}, Case{{0.8f, -0.6f, 0.5f}, true},
                 Case{{0, 0.2f, 1.0f}, true}, Case{{3, -3, 0}, false}}) {
    TwoBoneResult r = SolveTwoBone(a, b, c, Identity(), Identity(), k.target, {0, 0, 1});
    Vec3 mid = a + r.rootRotation * (b - a);
    Vec3 end = mid + r.midRotation * (c - b);
    EXPECT_NEAR(Distance(a, mid), 1, 1e-4f);
    EXPECT_NEAR(Distance(mid, end), 1, 1e-4f) << "bones keep their length";
    if (k.reachable) {
      EXPECT_LT(Distance(end, k.target), 2e-3f)
          << k.target.x << "," << k.target.y << "," << k.target.z;
    } else {
      EXPECT_NEAR(glm::dot(Normalized(end - a), Normalized(k.target - a)), 1, 1e-4f)
          << "stretched towards it";
    }
  }
  // A straight chain bends its middle joint towards the hint.
  TwoBoneResult r = SolveTwoBone(a, b, c, Identity(), Identity(), {0, -1.2f, 0}, {0, 0, 1});
  // With the target 1.2 away, the middle joint sits 0.6 along the line and sqrt(1 - 0.36) = 0.8 to
  // the side. A value above 0.3 on z shows that it bent to the side of the hint.
  EXPECT_GT((a + r.rootRotation * (b - a)).z, 0.3f);
}

TEST(Fabrik, KeepsLengthsAndRootAndReachesTheTarget) {
  std::vector<Vec3> joints = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}};
  // The joints are changed in place, and the result is the distance still left to the target. That
  // target is about 2.18 from the root, within the length of 3.
  float residual = SolveFabrik(joints, {1.5f, 1.5f, 0.5f});
  EXPECT_LT(residual, 1e-3f);
  EXPECT_EQ(joints[0], Vec3(0));
  for (size_t i = 0; i + 1 < joints.size(); ++i)
    EXPECT_NEAR(Distance(joints[i], joints[i + 1]), 1, 1e-3f);

  std::vector<Vec3> far = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
  SolveFabrik(far, {10, 0, 0});
  // Two bones of length 1 laid straight along x put the tip at 2, however far away the target is.
  EXPECT_NEAR(far[2].x, 2, 1e-4f) << "out of reach: straight at the target";
}

namespace {

// A three-bone arm along +x from the origin.
struct Arm {
  // Ordered from root to tip, the order in which the chain goes to the solver. Four joints make
  // three bones of 0.5, so the untouched tip stands at x = 1.5.
  std::vector<Transform*> bones;
  Arm() {
    SceneObject* parent = nullptr;
    for (int i = 0; i < 4; ++i) {
      SceneObject* o = CreateObject("j" + std::to_string(i), parent);
      o->transform().SetLocalPosition(i == 0 ? Vec3(0) : Vec3(0.5f, 0, 0));
      bones.push_back(&o->transform());
      parent = o;
    }
  }
  Vec3 tip() const { return bones.back()->position(); }
};

}  // namespace

TEST(FabrikSolver, FollowsItsTargetWhileEnabledAndStopsWhenDisabledOrTargetless) {
  TestWorld tw;
  Arm arm;
  auto* solver = CreateObject("solver")->AddComponent<FabrikSolver>();
  solver->SetChain(arm.bones);
  tw.Step();
  EXPECT_NEAR(arm.tip().x, 1.5f, 1e-5f) << "no goal: the chain is left alone";

  SceneObject* target = CreateObject("target");
  target->transform().SetPosition({0.6f, 0.9f, 0});
  solver->SetTarget(&target->transform());
  tw.Step();
  EXPECT_LT(Distance(arm.tip(), {0.6f, 0.9f, 0}), 2e-3f);

  solver->SetEnabled(false);
  // Moved while the solver is off, so a tip still at the old place shows that the chain is not
  // being solved. Enabling it then has to pick up this position within one step.
  target->transform().SetPosition({0.2f, -1.0f, 0.5f});
  tw.Step(2);
  EXPECT_LT(Distance(arm.tip(), {0.6f, 0.9f, 0}), 2e-3f)
      << "a disabled solver does not move the chain";

  solver->SetEnabled(true);
  tw.Step();
  EXPECT_LT(Distance(arm.tip(), {0.2f, -1.0f, 0.5f}), 2e-3f);

  // The solver is left with a target that no longer exists. It has to notice this and leave the
  // chain alone, neither reading the old object nor going back to the straight pose.
  Destroy(target);
  tw.Step(2);
  EXPECT_LT(Distance(arm.tip(), {0.2f, -1.0f, 0.5f}), 2e-3f)
      << "a lost target leaves the last pose";
}

TEST(AimConstraint, PointsTheBoneForwardAlongTheDirection) {
  TestWorld tw;
  SceneObject* bone = CreateObject("Spine2IK");
  auto* aim = bone->AddComponent<AimConstraint>();
  for (Vec3 dir : {Vec3(1, 0, 0), Vec3(-0.6f, -0.8f, 0), Vec3(0.3f, 0.95f, 0)}) {
    aim->SetDirection(dir);
    tw.Step();
    EXPECT_NEAR(glm::dot(bone->transform().forward(), Normalized(dir)), 1, 1e-4f);
  }
}

namespace {

// Sets the right hand's goal in every IK pass, as an enemy's throwing hand does.
struct HandGoal : Component, AnimatorIKHandler {
  Vec3 goal{0};
  float weight = 1;
  bool active = true;
  // The goal and its weight are set again on each call because they last for one pass only. Going
  // inactive is therefore enough to let the hand go.
  void OnAnimatorIK(int) override {
    if (!active) return;
    auto* a = GetComponent<Animator>();
    a->SetIKPosition(AvatarIKGoal::RightHand, goal);
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, weight);
  }
};

}  // namespace

TEST(AnimatorIK, HandlerGoalsMoveTheHandOnlyInTheFrameTheyAreSet) {
  TestWorld tw;
  SceneObject* o = CreateObject("ninja");
  o->transform().SetPosition({2, 0, 0});
  o->transform().SetEulerAngles({0, 90, 0});
  auto* rig = o->AddComponent<Rig>();
  rig->Build(Looks::EnemyNinja());
  auto* hand = o->AddComponent<HandGoal>();
  auto* a = o->AddComponent<Animator>();
  auto c = std::make_shared<AnimatorController>("ik");
  // The only state has no motion, so nothing but the goal moves the arm, and the hand can be
  // compared with its rest position once the goal is gone.
  c->AddLayer({.name = "Base", .ikPass = true, .states = {{.name = "Hold"}}});
  a->SetController(c);
  // The first step runs without a goal in order to measure the resting hand and the shoulder, from
  // which a goal within reach is worked out.
  hand->active = false;
  tw.Step();
  Vec3 rest = rig->bone(Bone::RightHand)->position();
  Vec3 shoulder = rig->bone(Bone::RightUpperArm)->position();
  hand->goal = shoulder + Vec3(0.45f, 0.1f, 0);  // in front of the shoulder, within reach
  hand->active = true;
  tw.Step();
  EXPECT_LT(Distance(rig->bone(Bone::RightHand)->position(), hand->goal), 3e-3f);
  EXPECT_NEAR(Distance(rig->bone(Bone::RightUpperArm)->position(), shoulder), 0, 1e-4f)
      << "the shoulder stays put";

  hand->weight = 0.5f;
  tw.Step();
  float half = Distance(rig->bone(Bone::RightHand)->position(), hand->goal);
  // At half weight the hand has to stop on the way: clearly short of the goal, but closer to it
  // than at rest.
  EXPECT_GT(half, 0.05f);
  EXPECT_LT(half, Distance(rest, hand->goal));

  hand->active = false;
  tw.Step();
  EXPECT_LT(Distance(rig->bone(Bone::RightHand)->position(), rest), 1e-3f) << "goals last one pass";
}
