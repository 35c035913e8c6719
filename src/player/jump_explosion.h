#pragma once
// The burst played at every leap; the player puts its stage-coloured dust poof in it.

#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "engine/scene/component.h"

class JumpExplosion : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> JumpEffect;

  void Play() {
    if (JumpEffect) JumpEffect->Play();
  }
};
