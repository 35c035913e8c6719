#pragma once
// What the ninja's leap can smash, and the point it aims at. Window glass and doors are the
// simplest breakables; the stage's wooden chests are the others.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/scene/component.h"

namespace engine {
class Collider;
class Renderer;
class ParticleSystem;
}  // namespace engine

namespace Game {

class IBreakable {
 public:
  virtual ~IBreakable() = default;
  // Raised with the breakable as it breaks, before it hides itself.
  virtual engine::Signal<IBreakable*>& OnBreak() = 0;
  virtual bool IsBroken() const = 0;
  virtual void IsBroken(bool value) = 0;
  virtual void Break() = 0;
};

class IHaveCenter {
 public:
  virtual ~IHaveCenter() = default;
  virtual engine::Vec3 GetCenter() const = 0;
};

// The authored parts of a breakable: its shatter effect, solid parts and visible parts.
struct BreakableParts {
  engine::Ref<engine::ParticleSystem> particleSystem;
  std::vector<engine::Ref<engine::Collider>> colliders;
  std::vector<engine::Ref<engine::Renderer>> renderers;

  // Hides the parts, plays the effect and destroys `owner`'s object 2 s (game time) later.
  void Shatter(engine::Component& owner) const;
  // The mean of the centres of the colliders' bounds; the origin without colliders.
  engine::Vec3 Center() const;
};

// Glass and doors break the same way; they differ in their authored parts and look.
class SimpleBreakable : public engine::Component, public IBreakable, public IHaveCenter {
 public:
  BreakableParts parts;

  engine::Signal<IBreakable*>& OnBreak() override { return onBreak; }
  bool IsBroken() const override { return isBroken; }
  void IsBroken(bool value) override { isBroken = value; }
  void Break() override;
  engine::Vec3 GetCenter() const override { return parts.Center(); }

 private:
  engine::Signal<IBreakable*> onBreak;
  bool isBroken = false;
};

class Glass : public SimpleBreakable {};
class Door : public SimpleBreakable {};

}  // namespace Game
