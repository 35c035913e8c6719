#pragma once
// The moving dressing of the elevators: door leaves that stand open while the cabin is
// at its landing and slide shut when it is away, and the lamp over the exit that shows red
// while the stage cannot be left (its boss lives) and green once it can.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

class Stage;

class ElevatorDoorsMotion : public engine::Component {
 public:
  static constexpr float kSpeed = 3.5f;       // units per second of the sliding leaves
  static constexpr float kAtLanding = 0.15f;  // the cabin counts as there within this distance

  engine::Ref<engine::SceneObject> cabin;
  engine::Vec3 landingLocal{0};  // the cabin's local position at its landing
  struct Leaf {
    engine::Ref<engine::SceneObject> leaf;
    float closedX = 0;  // local x when shut
    float openX = 0;    // local x when open
  };
  std::vector<Leaf> leaves;

  bool CabinAtLanding() const;
  void LateUpdate() override;
};

class ElevatorLamp : public engine::Component {
 public:
  engine::Ref<engine::Renderer> lamp;
  engine::Ref<Stage> stage;
  engine::Color closed = engine::Color::FromHex(0xff3b30);
  engine::Color open = engine::Color::FromHex(0x4cd964);

  void Update() override;
};
