#pragma once
// A headless runtime with the physics world, one fixed step per frame, and builders for
// the small scenes the physics tests stand on.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

namespace engine::testing_physics {

// Records every contact and trigger hook its object receives.
struct ContactLog : Component {
  struct Entry {
    std::string what;  // "enter", "stay", "exit", "trigger-enter", "trigger-exit"
    Collision collision;
    TriggerEvent trigger;
  };
  std::vector<Entry> entries;

  void OnCollisionEnter(const Collision& c) override { entries.push_back({"enter", c, {}}); }
  void OnCollisionStay(const Collision& c) override { entries.push_back({"stay", c, {}}); }
  void OnCollisionExit(const Collision& c) override { entries.push_back({"exit", c, {}}); }
  void OnTriggerEnter(const TriggerEvent& t) override {
    entries.push_back({"trigger-enter", {}, t});
  }
  void OnTriggerExit(const TriggerEvent& t) override { entries.push_back({"trigger-exit", {}, t}); }

  int Count(const std::string& what) const {
    int n = 0;
    for (const auto& e : entries) n += e.what == what;
    return n;
  }
  const Entry* First(const std::string& what) const {
    for (const auto& e : entries)
      if (e.what == what) return &e;
    return nullptr;
  }
  // The kinds in order, with runs of "stay" folded into one.
  std::vector<std::string> Sequence() const {
    std::vector<std::string> out;
    for (const auto& e : entries)
      if (out.empty() || out.back() != e.what || e.what != "stay") out.push_back(e.what);
    return out;
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  // 0.02 s frames: exactly one physics step per frame.
  TestWorld tw{{.frameTime = 0.02f}};

  PhysicsWorld& physics() { return *PhysicsWorld::Current(); }

  SceneObject* MakeObject(const std::string& name, const Vec3& pos, int layer) {
    SceneObject* o = CreateObject(name);
    o->SetLayer(layer);
    o->transform().SetPosition(pos);
    return o;
  }
  BoxCollider* AddBox(SceneObject* o, const Vec3& size, bool trigger = false) {
    auto* b = o->AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetIsTrigger(trigger);
    return b;
  }
  SceneObject* StaticBox(const std::string& name, const Vec3& pos, const Vec3& size,
                         int layer = kLayerMap) {
    SceneObject* o = MakeObject(name, pos, layer);
    AddBox(o, size);
    return o;
  }
  // A dynamic capsule (radius 0.5, height 2) standing along y.
  Rigidbody* DynamicCapsule(const std::string& name, const Vec3& pos, int layer = kLayerPlayer,
                            CapsuleCollider** collider = nullptr) {
    SceneObject* o = MakeObject(name, pos, layer);
    auto* c = o->AddComponent<CapsuleCollider>();
    if (collider) *collider = c;
    return o->AddComponent<Rigidbody>();
  }
  Rigidbody* DynamicSphere(const std::string& name, const Vec3& pos, float radius,
                           int layer = kLayerDefault) {
    SceneObject* o = MakeObject(name, pos, layer);
    o->AddComponent<SphereCollider>()->SetRadius(radius);
    return o->AddComponent<Rigidbody>();
  }
};

}  // namespace engine::testing_physics
