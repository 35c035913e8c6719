#pragma once
// The key revealed when the chest that hid it is smashed.

#include "engine/core/object.h"
#include "engine/scene/component.h"

namespace engine {
class Collider;
class Renderer;
class ParticleSystem;
}  // namespace engine

class Key : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> particleSystem;
  engine::Ref<engine::Renderer> renderer;
  engine::Ref<engine::Collider> collider;

  // Hidden at once with a burst; the object goes 2 s (game time) later.
  void Disappearance();
};
