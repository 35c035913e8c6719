/*
 * Builds whole characters from a look and a ready-made controller and checks that skeleton, clips
 * and state machines fit together. The tests raise the triggers and flags that gameplay would,
 * step the world and read back state names, layer weights and bone transforms. A rig holds the
 * bones that the animator poses, so a bone is read only after a step has let the animator write
 * it. States are often checked a few frames after a trigger, in the middle of a fade, where the
 * state being entered counts.
 */
#include "engine/anim/character.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/character_controllers.h"
#include "engine/anim/clips.h"
#include "engine/anim/rig.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

std::string StateName(const Animator& a, int layer = 0) {
  auto info = a.GetCurrentAnimatorStateInfo(layer);
  return info.name ? *info.name : "";
}

// The state the layer is in or fading into.
std::string Heading(const Animator& a, int layer = 0) {
  // The next state is asked for only during a transition. Two frames after a trigger a fade may
  // still be running, and the current state would then name the one being left.
  auto info = a.IsInTransition(layer) ? a.GetNextAnimatorStateInfo(layer)
                                      : a.GetCurrentAnimatorStateInfo(layer);
  return info.name ? *info.name : "";
}

// What the game's attack behaviour does: the upper-body layer counts only while attacking.
struct AttackWeight : StateMachineBehaviour {
  // The hooks set the weight of layer 1 by number, while Hero attaches them through kAttackLayer.
  // Both must mean the same layer, or the slash would play with no weight.
  void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override { a.SetLayerWeight(1, 1); }
  void OnStateExit(Animator& a, const AnimatorStateInfo&, int) override { a.SetLayerWeight(1, 0); }
};

// The behaviour is added to this character's controller before BuildCharacter hands it to the
// animator, so it is in place from the first evaluation.
Character Hero() {
  auto c = Controllers::Hero();
  c->AddBehaviour<AttackWeight>(Controllers::kAttackLayer, "Attack");
  SceneObject* root = CreateObject("Player");
  return BuildCharacter(
      *root, {.look = Looks::HeroNinja(), .controller = c, .ragdollLayer = kLayerPlayerRagdoll});
}

}  // namespace

// Bones are looked up by path, so the names and the nesting both count: renaming a bone or putting
// another between two of them breaks every lookup below it.
TEST(Rig, BonesCarryTheNamesTheGameLooksUp) {
  TestWorld tw;
  SceneObject* root = CreateObject("Enemy");
  Character c =
      BuildCharacter(*root, {.look = Looks::Soldier(), .controller = Controllers::Soldier()});
  for (const char* path :
       {"Model/Hips", "Model/Hips/Spine/Spine2", "Model/Hips/Spine/Spine2/Spine2IK",
        "Model/Hips/Spine/Spine2/Spine2IK/RightUpperArm/RightLowerArm/RightHand/RightFinger",
        "Model/Hips/Spine/Spine2/Spine2IK/RightUpperArm/RightLowerArm/RightHand/WeaponSlot"})
    EXPECT_NE(root->Find(path), nullptr) << path;
  // Aiming code turns Spine2IK; no clip overwrites it, and the arms turn with it.
  Transform* aim = c.rig->bone(Bone::Spine2IK);
  aim->SetRotation(LookRotation({1, -1, 0}));
  Quat set = aim->localRotation();
  Vec3 hand = c.rig->bone(Bone::RightHand)->position();
  tw.Step(30);
  EXPECT_GT(std::fabs(glm::dot(aim->localRotation(), set)), 0.99999f);
  EXPECT_GT(Distance(c.rig->bone(Bone::RightHand)->position(), hand), 0)
      << "the arms are animated on top";
}

// The crouch is an offset from the rest pose, and a new look replaces only the rest. Hips lowered
// by 0.2 therefore end at the new hip height less 0.2, neither back at full height nor at the old
// position.
TEST(Rig, LookSwapMovesBonesToTheNewRestButKeepsWhatAnimationDid) {
  TestWorld tw;
  SceneObject* o = CreateObject("m");
  auto* rig = o->AddComponent<Rig>();
  rig->Build(Looks::Soldier());
  Transform* hips = rig->bone(Bone::Hips);
  hips->SetLocalPosition(hips->localPosition() + Vec3(0, -0.2f, 0));  // crouched by a clip
  auto big = Looks::Soldier();
  // A longer upper leg shows in two places: it raises the hips and moves the lower leg further
  // down from its parent.
  big->body.upperLeg += 0.1f;
  int changed = 0;
  rig->LookChanged.Add([&] { ++changed; });
  rig->SetLook(big);
  EXPECT_NEAR(hips->localPosition().y, big->body.HipHeight() - 0.2f, 1e-5f);
  EXPECT_NEAR(rig->bone(Bone::LeftLowerLeg)->localPosition().y, -big->body.upperLeg, 1e-5f);
  EXPECT_EQ(changed, 1);
  rig->Build(big);  // building again reuses the bone objects
  EXPECT_EQ(o->children().size(), 1u);
}

TEST(Controllers, AuthoredMachinesAreSoundAndPlayTheirClips) {
  TestWorld tw;
  for (auto make : {Controllers::Hero, Controllers::EnemyNinja, Controllers::Soldier,
                    Controllers::FlyingSoldier}) {
    auto c = make();
    // Taking front() of the fault list is fine here because googletest evaluates the streamed
    // message only when the expectation fails, and then the list is not empty.
    EXPECT_TRUE(c->Validate().empty()) << c->name() << ": " << c->Validate().front();
    for (const auto& layer : c->layers())
      for (const auto& s : layer.states)
        if (s.motion) {
          EXPECT_NE(Clips::Find(s.motion->name()), nullptr) << s.name;
        }
  }
}

TEST(Controllers, HeroLeapsFliesAndLandsOnFloorsAndWalls) {
  TestWorld tw;
  Character c = Hero();
  Animator& a = *c.animator;
  tw.Step();
  EXPECT_EQ(StateName(a), "Idle");

  struct Step {
    const char* what;
    std::function<void(Animator&)> act;
    int frames;
    const char* expect;
  };
  // The rows are one continuous story on one character: each starts in the state the row before it
  // left, so they cannot be reordered or run alone. Short counts catch the start of a move, long
  // ones wait until it has ended.
  const std::vector<Step> floorFlight = {
      {"leap from the floor",
       [](Animator& x) {
         x.SetTrigger("JumpT");
         x.SetBool("Landing", false);
       },
       2, "JumpStart"},
      {"the spring ends in flight", [](Animator&) {}, 20, "Fly"},
      {"a somersault in the air", [](Animator& x) { x.SetTrigger("SaltoFly"); }, 2, "Salto"},
      {"back to flying", [](Animator&) {}, 40, "Fly"},
      {"ground below and landed",
       [](Animator& x) {
         x.SetBool("IsGrounded", true);
         x.SetBool("Landing", true);
       },
       2, "Landing"},
      {"stands up", [](Animator&) {}, 40, "Idle"},
      {"leap at a wall",
       [](Animator& x) {
         x.SetTrigger("JumpT");
         x.SetBool("Landing", false);
       },
       30, "Fly"},
      {"lands with no ground below",
       [](Animator& x) {
         // Landing is set just as on the floor; IsGrounded alone decides between Landing and
         // LandingWall.
         x.SetBool("IsGrounded", false);
         x.SetBool("Landing", true);
       },
       2, "LandingWall"},
      {"clings on", [](Animator&) {}, 60, "LandingWall"},
  };
  for (const Step& s : floorFlight) {
    s.act(a);
    tw.Step(s.frames);
    EXPECT_EQ(Heading(a), s.expect) << s.what;
  }
}

// A Stay raised while the hero already stands idle has to be consumed there. Left set, it would be
// waiting when the run starts and pull the hero straight out of it.
TEST(Controllers, AnOldStayDoesNotStopALaterRun) {
  TestWorld tw;
  Character c = Hero();
  tw.Step();
  c.animator->SetTrigger("Stay");  // a teleport while standing
  tw.Step(5);
  EXPECT_FALSE(c.animator->IsTriggerSet("Stay"));
  c.animator->SetTrigger("Run");  // the elevator starts the run
  tw.Step(60);
  EXPECT_EQ(StateName(*c.animator), "Run");
  c.animator->SetTrigger("Stay");
  tw.Step(2);
  EXPECT_EQ(Heading(*c.animator), "Idle");
}

TEST(Controllers, AttackLayerCountsOnlyWhileTheSlashPlays) {
  TestWorld tw;
  Character c = Hero();
  Animator& a = *c.animator;
  Transform* arm = c.rig->bone(Bone::RightUpperArm);
  Transform* leg = c.rig->bone(Bone::LeftUpperLeg);
  tw.Step(3);
  Quat idleArm = arm->localRotation();
  EXPECT_EQ(a.GetLayerWeight(1), 0);

  a.SetTrigger("Attack");
  tw.Step(2);
  EXPECT_EQ(StateName(a, 1), "Attack");
  EXPECT_EQ(a.GetLayerWeight(1), 1);
  // The dot product of two unit quaternions is the cosine of half the angle between them, so a
  // value below 0.99 means the arm has turned by more than 16 degrees.
  EXPECT_LT(std::fabs(glm::dot(arm->localRotation(), idleArm)), 0.99f)
      << "the sword arm follows the slash";
  Pose idle = c.rig->restPose();
  // Samples the idle clip by itself at the phase the base layer has reached. Normalized time keeps
  // counting over loops, so the whole part is taken off: 2.3 becomes 0.3. A leg that matches this
  // pose was not touched by the attack layer.
  Clips::Idle()->SamplePhase(a.GetCurrentAnimatorStateInfo(0).normalizedTime -
                                 std::floor(a.GetCurrentAnimatorStateInfo(0).normalizedTime),
                             idle);
  EXPECT_GT(std::fabs(glm::dot(leg->localRotation(), idle[Bone::LeftUpperLeg].rotation)), 0.9999f)
      << "the legs stay with the base layer";

  tw.Step(40);
  EXPECT_EQ(StateName(a, 1), "Empty");
  EXPECT_EQ(a.GetLayerWeight(1), 0);
}

TEST(Controllers, SoldierRunsAndIdlesOnTheDialogueTriggersThenAimsAgain) {
  TestWorld tw;
  SceneObject* root = CreateObject("Boss");
  Character c = BuildCharacter(
      *root, {.look = Looks::ArmouredSoldier(), .controller = Controllers::Soldier()});
  tw.Step();
  EXPECT_EQ(StateName(*c.animator), "Aim");
  c.animator->SetTrigger("Run");
  tw.Step(30);
  EXPECT_EQ(StateName(*c.animator), "Run");
  c.animator->SetTrigger("Idle");
  tw.Step(30);
  EXPECT_EQ(StateName(*c.animator), "Idle");
  // A whole clip length on top of the 30 frames already stepped is sure to pass the end of the
  // idle clip, after which the soldier aims again without a trigger.
  tw.StepSeconds(Clips::EnemyIdle()->length());
  EXPECT_EQ(StateName(*c.animator), "Aim");
}
