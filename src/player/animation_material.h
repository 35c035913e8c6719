#pragma once
// References into the player's animation rig.

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

class AnimationMaterial : public engine::Component {
 public:
  engine::Ref<engine::Animator> AnimatorPlayer;
  // The model's transform, turned for facing.
  engine::Ref<engine::SceneObject> PlayerSkin;
  engine::Ref<engine::SceneObject> LagDownPoint;
  // The body capsule given to the jumping body.
  engine::Ref<engine::CapsuleCollider> PlayerCollider;
  engine::Ref<engine::Rigidbody> RigidbodyPlayer;
};
