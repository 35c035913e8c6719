#pragma once
// Assembles an animated figure under a character's object: the model root (turn it to
// face left or right), its rig in a look, the animator, the look-at chain of the head
// and, where those modules are built, the bone bodies, the ragdoll blender and the
// renderer. Call inside the character's factory (a template or a scene builder).
//
//   auto fig = BuildCharacter(*root, {.look = Looks::Soldier(), .controller =
//   Controllers::Soldier(),
//                                     .headLook = true, .ragdollLayer = kLayerEnemyRagdoll});

#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/character_look.h"
#include "engine/anim/ik_solvers.h"
#include "engine/anim/rig.h"
#include "engine/scene/layers.h"

namespace engine {

class Ragdoll;
class RagdollBlender;
class RigRenderer;

struct CharacterDef {
  std::shared_ptr<const CharacterLook> look;
  std::shared_ptr<const AnimatorController> controller;
  const char* modelName = "Model";
  // A FABRIK chain (neck, head, eyes) that turns the head towards a target, disabled
  // until the game gives it one; `headLookOffset` is added to the target's position.
  bool headLook = false;
  Vec3 headLookOffset{0, 1.2f, 0};
  float headLookWeight = 0.5f;
  bool ragdoll = true;
  int ragdollLayer = kLayerEnemyRagdoll;
  bool draw = true;
};

struct Character {
  SceneObject* model = nullptr;
  Rig* rig = nullptr;
  Animator* animator = nullptr;
  FabrikSolver* headIK = nullptr;
  Ragdoll* ragdoll = nullptr;         // null without physics
  RagdollBlender* blender = nullptr;  // null without physics
  RigRenderer* renderer = nullptr;    // null without rendering
};

// Throws std::invalid_argument without a look.
Character BuildCharacter(SceneObject& root, const CharacterDef& def);

}  // namespace engine
