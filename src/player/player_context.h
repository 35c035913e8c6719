#pragma once
// What the ninja asks of the layers above it. The enemies are IEnemyTargets on their own
// components (the roster of the stage context lists them); sounds and vibration come
// through IPlayerSounds and the worn skins through ISkinSource, both bound by the
// composition root (tests bind fakes).

#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "engine/physics/physics_types.h"

#include "src/stage/bound.h"

namespace engine {
class Camera;
class Component;
class SceneObject;
}  // namespace engine
class Player;
namespace Skins {
class ISkinService;
}

// An enemy as the ninja's leap and blade meet it.
class IEnemyTarget {
 public:
  virtual ~IEnemyTarget() = default;
  // World bounds of the enemy's collider.
  virtual engine::Bounds ColliderBounds() const = 0;
  virtual void TakeDamage(int damage) = 0;
  // An impulse on the enemy's ragdoll.
  virtual void AddRagdollForce(const engine::Vec3& force) = 0;
  virtual void StartMove() = 0;
  virtual void StopMove() = 0;
  // Adds (true) or removes (false) Player::OnJumpEnemyDie on the enemy's death
  // notification; a removal takes away the last such subscription.
  virtual void SubscribeDeath(Player& player, bool subscribe) = 0;
  // The enemy's get-up animation has ended.
  virtual void GotUp() = 0;
};

// The enemy carried by an object or its parents (a hit of a line test), as its component.
engine::Component* EnemyOf(engine::SceneObject& object);
IEnemyTarget* AsEnemyTarget(engine::Component* enemy);

class IPlayerSounds {
 public:
  virtual ~IPlayerSounds() = default;
  virtual void PlayPlayerJumpSound() {}
  virtual void PlayPlayerAttackSound() {}
  // Pitch of the sound source that follows slow motion: normal, or the slow pitch.
  virtual void SetSlowMotionPitch(bool normal) { (void)normal; }
  virtual void Vibrate(int milliseconds) { (void)milliseconds; }
  // The enemies' warning at half charge, and their shots.
  virtual void PlayEnemyPreAttackSound() {}
  virtual void PlayEnemyAttackSound() {}
};

class ISkinSource {
 public:
  virtual ~ISkinSource() = default;
  // The owned and worn skins; the player dresses in the worn ones before its first frame.
  virtual Skins::ISkinService* WornSkins() const { return nullptr; }
};

// The game camera that follows the ninja and turns its drags into world directions.
class IFollowCamera {
 public:
  virtual ~IFollowCamera() = default;
  virtual void SetPosition(const engine::Vec3& pos) { (void)pos; }
  virtual engine::Vec3 TransformFromCameraToWorld(const engine::Vec2& direct) const {
    return {direct, 0};
  }
  virtual const engine::Camera* ViewCamera() const { return nullptr; }
};

// The slow-motion controller, as the level flow and the panels hold and release it.
class ISlowMotion {
 public:
  virtual ~ISlowMotion() = default;
  virtual void PauseTimeControl() {}
  virtual void UnpauseTimeControl() {}
  virtual void ChannelTimeTo(float scale) { (void)scale; }
};

class PlayerContext {
 public:
  // The current world's context.
  static PlayerContext& Of();

  Bound<IPlayerSounds> sounds;
  Bound<ISkinSource> skins;
  Bound<IFollowCamera> camera;    // the camera controller binds itself as it wakes
  Bound<ISlowMotion> slowMotion;  // the slow-motion controller binds itself as it wakes
};
