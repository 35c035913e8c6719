#pragma once
// Relays the physics contacts of a character's body to plain objects (the jumping body),
// and remembers the collision most recently begun.

#include <optional>

#include "engine/core/signal.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

using Contact = engine::Signal<const engine::Collision&>;

class ContactPhysics : public engine::Component {
 public:
  Contact Stay;
  Contact Exit;
  Contact Enter;
  // The collision most recently begun, with its contacts as of the last step it lasted;
  // cleared when any collision ends, even if another one is still going on. Its contacts
  // follow the touch: a body carried up through a floor first meets the floor's underside,
  // and the aim must see the floor it then stands on, not the ceiling it touched.
  std::optional<engine::Collision> Collision;

  void OnCollisionEnter(const engine::Collision& c) override {
    Collision = c;
    if (!Enter.Empty()) Enter(c);
  }
  void OnCollisionStay(const engine::Collision& c) override {
    if (Collision && Collision->collider == c.collider && Collision->thisCollider == c.thisCollider)
      Collision->contacts = c.contacts;
    if (!Stay.Empty()) Stay(c);
  }
  void OnCollisionExit(const engine::Collision& c) override {
    Collision.reset();
    if (!Exit.Empty()) Exit(c);
  }
};
