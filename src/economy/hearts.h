#pragma once
// Hearts that restore the ninja's health: the authored limits on hearts from chests, and
// the pickups the ninja collects by touching them.

#include <vector>

#include "engine/core/object.h"
#include "engine/scene/component.h"

namespace engine {
class Collider;
class Renderer;
class ParticleSystem;
}  // namespace engine

struct HeartsOnStageParams {
  int32_t Stage = 0;         // the level controller's current stage number
  int32_t HeartsAmount = 0;  // most hearts chests may drop on that stage
  float Chance = 0;          // probability of a drop, 0..1
};

struct HeartsSettings {
  int32_t HeartsAmountOnLevel = 0;
  std::vector<HeartsOnStageParams> HeartsOnStageList;
  // The single entry for a stage, or null.
  const HeartsOnStageParams* ForStage(int stage) const {
    for (const HeartsOnStageParams& p : HeartsOnStageList)
      if (p.Stage == stage) return &p;
    return nullptr;
  }
};

// The base of collectable objects.
class Pickup : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Renderer>> renderers;
  engine::Ref<engine::Collider> collider;  // found on the object when created

  void SetRenderersEnabled(bool enabled);
  void SetColliderEnabled(bool enabled);
  void OnCreate() override;
};

class HeartPickup : public Pickup {
 public:
  int32_t HeartAmount = 1;
  engine::Ref<engine::ParticleSystem> particleSystem;

  void PlayEffect();
  // Heals the player that touches it, never above its maximum; at full health it stays for
  // later.
  void OnTriggerEnter(const engine::TriggerEvent& other) override;
};
