/*
 * Restarts the assigned particle effect from empty, so repeated calls do not pile up particles;
 * without an effect it does nothing.
 */
#pragma once
// Blood shown when a character dies.

#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "engine/scene/component.h"

class EntityBlood : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> bloodEffect;

  void ShowBlood() {
    if (!bloodEffect) return;
    bloodEffect->Clear();
    bloodEffect->Play();
  }
};
