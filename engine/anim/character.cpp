/*
 * Creates one model object under the given root and adds its components in dependency order: the
 * rig is built first, because the head chain and the ragdoll are both set up from it. Whatever the
 * definition or the build switches off keeps its null pointer in the returned struct, so callers
 * test the pointer before use.
 */
#include "engine/anim/character.h"

#include <stdexcept>

#include "engine/scene/world.h"
#if DR_HAS_ENGINE_PHYSICS
#include "engine/anim/ragdoll.h"
#include "engine/anim/ragdoll_blender.h"
#endif
#if DR_HAS_ENGINE_RENDER
#include "engine/anim/rig_renderer.h"
#endif

namespace engine {

Character BuildCharacter(SceneObject& root, const CharacterDef& def) {
  // Thrown before anything is created, so a missing look leaves no half-built model under the
  // root.
  if (!def.look) throw std::invalid_argument("BuildCharacter for '" + root.name() + "': no look");
  // Stays in scope until the return, so it spans every creation below.
  Construction construction;
  Character c;
  c.model = CreateObject(def.modelName, &root);
  c.model->SetLayer(root.layer());
  c.rig = c.model->AddComponent<Rig>();
  c.rig->Build(def.look);
  c.animator = c.model->AddComponent<Animator>();
  if (def.controller) c.animator->SetController(def.controller);
  if (def.headLook) {
    c.headIK = c.model->AddComponent<FabrikSolver>();
    c.headIK->SetChain(
        {c.rig->bone(Bone::Neck), c.rig->bone(Bone::Head), c.rig->bone(Bone::HeadEnd)});
    c.headIK->targetOffset = def.headLookOffset;
    c.headIK->weight = def.headLookWeight;
  }
#if DR_HAS_ENGINE_PHYSICS
  if (def.ragdoll) {
    c.ragdoll = c.model->AddComponent<Ragdoll>();
    c.ragdoll->Build(*c.rig, def.ragdollLayer);
    c.ragdoll->IgnoreCollisionsWith(root);
    c.blender = c.model->AddComponent<RagdollBlender>();
  }
#endif
#if DR_HAS_ENGINE_RENDER
  if (def.draw) c.renderer = c.model->AddComponent<RigRenderer>();
#endif
  return c;
}

}  // namespace engine
