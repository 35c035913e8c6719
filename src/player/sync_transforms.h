#pragma once
// Copies a pose from one hierarchy onto another of the same shape (a ragdoll taking the
// animated pose, or the reverse).

#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

class SyncTransforms : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> root;

  void SyncFrom(engine::Transform& transform) {
    if (engine::SceneObject* r = root.Get()) Sync(r->transform(), transform);
  }
  // `b` takes `s`'s world position and rotation; children are matched by index, and only
  // when both have the same (non-zero) number of them.
  static void Sync(engine::Transform& b, const engine::Transform& s);
};
