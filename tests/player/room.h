#pragma once
// A small test room: boxes of level geometry and a bare jumping-body character.

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"

#include "src/player/contact_physics.h"
#include "src/player/ground_detect.h"
#include "src/player/jumping_body.h"

namespace room {

inline engine::SceneObject* Box(const engine::Vec3& centre, const engine::Vec3& size,
                                int layer = engine::kLayerMap) {
  engine::Construction c;
  engine::SceneObject* o = engine::CreateObject("box");
  o->SetLayer(layer);
  o->transform().SetPosition(centre);
  o->AddComponent<engine::BoxCollider>()->SetSize(size);
  return o;
}

// A floor whose top is at y = 0, walls whose inner faces are at x = +-halfWidth, and a
// ceiling whose underside is at y = height.
inline void Walls(float halfWidth, float height) {
  Box({0, -0.5f, 0}, {2 * halfWidth + 2, 1, 4});
  Box({-halfWidth - 0.5f, height / 2, 0}, {1, height, 4});
  Box({halfWidth + 0.5f, height / 2, 0}, {1, height, 4});
  Box({0, height + 0.5f, 0}, {2 * halfWidth + 2, 1, 4});
}

struct Character {
  engine::SceneObject* object = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::CapsuleCollider* capsule = nullptr;
  ContactPhysics* relay = nullptr;
  GroundDetect* feet = nullptr;
};

// Capsule radius 0.5, height 2, centred on the object's position; the probe 0.9 below.
inline Character MakeCharacter(const engine::Vec3& at, int layer = engine::kLayerPlayer) {
  engine::Construction c;
  Character ch;
  ch.object = engine::CreateObject("character");
  ch.object->SetLayer(layer);
  ch.object->transform().SetPosition(at);
  ch.body = ch.object->AddComponent<engine::Rigidbody>();
  ch.body->SetConstraints(engine::kFreezePositionZ | engine::kFreezeRotation);
  ch.capsule = ch.object->AddComponent<engine::CapsuleCollider>();
  ch.capsule->SetRadius(0.5f);
  ch.capsule->SetHeight(2.0f);
  ch.relay = ch.object->AddComponent<ContactPhysics>();
  engine::SceneObject* feet = engine::CreateObject("feet", ch.object);
  feet->SetLayer(layer);
  feet->transform().SetLocalPosition({0, -0.9f, 0});
  ch.feet = feet->AddComponent<GroundDetect>();
  ch.feet->mask = engine::Layers::Bit(engine::kLayerMap);
  ch.feet->radius = 0.2f;
  return ch;
}

template <class Body>
void Wire(Body& jb, const Character& ch) {
  jb.SetRigidbody(ch.body, ch.capsule, ch.relay, ch.feet);
}

}  // namespace room
