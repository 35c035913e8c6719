#pragma once
// Enemy shots that travel. A shell flies in the play plane and tests every physics step,
// with one ray along its flight, whether it is about to hit something: the ninja (damage
// and a push), or anything else in its mask (it is destroyed). The ninja turns shells
// away in two ways: flying head-on into a close one knocks it down, and a leap at an enemy
// bounces them back faster. A turned shell never hurts. A laser shell tests the streak of
// light it leaves instead of a ray.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

namespace engine {
class ParticleSystem;
class SceneObject;
class Rigidbody;
class TrailRenderer;
}  // namespace engine
class Player;

struct ShellData {
  engine::Ref<engine::Rigidbody> Phys;
  float Velocity = 12;  // units per second
  engine::LayerMask Mask = 0;
};

class Shell : public engine::Component {
 public:
  // Knock-down impulse of a head-on deflection, and the bounce of a leap at an enemy.
  static constexpr float kDeflectImpulse = 15;
  static constexpr float kBounceDegrees = 30;
  static constexpr float kBounceSpeedFactor = 3;

  ShellData shellData;
  engine::Ref<engine::ParticleSystem> trailPS;
  float PushForce = 0;

  ShellData& Data() { return shellData; }
  bool IsChecked() const { return isChecked; }
  bool Reflected() const { return reflected; }

  // Dynamic, no gravity, held in the play plane with its rotations frozen.
  void SetParamsRigidbody();
  void StartFly(const engine::Vec3& direction);
  void DestroyShell();

  // The physics step.
  void FixedUpdate() override;

 protected:
  // The ninja every shell tests against; null outside a level.
  static Player* TargetPlayer();
  void FaceVelocity();
  // The object the hit test must leave out, if any.
  const engine::SceneObject* Self() const;
  // A ninja flying head-on into the shell within its reflection radius knocks it down.
  // True when it did.
  bool TryDeflect(Player& player);
  // What the hit test found: a bounce off a ninja leaping at an enemy, or the end of the
  // shell (with damage unless it was turned).
  void OnHit(const engine::RaycastHit& hit);
  // The trail stops when the shell is knocked down.
  virtual void StopTrail();

  bool isChecked = false;
  bool reflected = false;
};

class ShellPiston : public Shell {};

namespace Game::Enemy::Shell {

// A shell whose hit test is the light streak it leaves.
class LaserShell : public ::Shell {
 public:
  engine::Ref<engine::TrailRenderer> trailRenderer;
  engine::TrailRenderer* TrailRenderer() const;

  void FixedUpdate() override;

 protected:
  void StopTrail() override;
};

}  // namespace Game::Enemy::Shell
