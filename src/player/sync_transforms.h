#pragma once
// Copies a pose from one hierarchy onto another of the same shape (a ragdoll taking the
// animated pose, or the reverse).

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

class SyncTransforms : public engine::Component {
 public:
  engine::Transform* root = nullptr;

  void SyncFrom(engine::Transform& transform) {
    if (root) Sync(*root, transform);
  }
  // `b` takes `s`'s world position and rotation; children are matched by index, and only
  // when both have the same (non-zero) number of them.
  static void Sync(engine::Transform& b, const engine::Transform& s);
};
