#include "src/content/elevator_template.h"

#include <algorithm>
#include <string>

#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/presentation/arrow_to_elevator.h"
#include "src/presentation/elevator_art.h"
#include "src/presentation/end_elevator.h"
#include "src/presentation/start_elevator.h"
#include "src/stage/stage.h"

namespace content {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kCabinWidth = 2.6f;
constexpr float kCabinHeight = 3.2f;
constexpr float kCabinDepth = 2.4f;
// The cabin floor sits a hair above the room's floor, so the two tops never fight.
constexpr float kCabinFloorLift = 0.04f;
// The start cabin waits this far below its landing.
constexpr float kStartDrop = 3.6f;
// The end shaft reaches this far left of the cabin's centre: farther than the end point's
// reach, so a ninja beside the shaft is never within it.
constexpr float kShaftLeft = 2.3f;

SceneObject* Box(SceneObject& parent, const std::string& name, Vec3 centre, Vec3 size, Color colour,
                 engine::ShaderKind shader = engine::ShaderKind::Lit) {
  SceneObject* o = engine::CreateObject(name, &parent);
  o->transform().SetLocalPosition(centre);
  auto* look = o->AddComponent<engine::MeshRenderer>();
  look->mesh = engine::Mesh::Box(size);
  look->SetMaterial(engine::Material::Create(name, colour, shader));
  return o;
}

void Solid(SceneObject& o, Vec3 size) {
  o.SetLayer(engine::kLayerMap);
  o.AddComponent<engine::BoxCollider>()->SetSize(size);
}

// The cabin: a floor, a lit back, posts, a glazed side away from the room, a roof and the
// cable it hangs from, all on the moving platform. `closedSide` is -1 (left) or +1 (right).
SceneObject* Cabin(SceneObject& root, Stage& stage, float closedSide) {
  SceneObject* platform = engine::CreateObject("Elevator", &root);
  const float w = kCabinWidth, h = kCabinHeight, d = kCabinDepth;
  stage.ElevatorFrames.push_back(Box(*platform, "CabinFloor", {0, kCabinFloorLift - 0.15f, 0},
                                     {w + 0.2f, 0.3f, d + 0.2f}, Color::FromHex(0x6d5a44)));
  Box(*platform, "CabinBack", {0, h / 2, d / 2}, {w, h, 0.08f}, Color::FromHex(0x2a2622));
  Box(*platform, "CabinPanel", {0, h * 0.42f, d / 2 - 0.05f}, {w * 0.7f, h * 0.55f, 0.04f},
      Color::FromHex(0x8c7a5b));
  stage.ElevatorFrames.push_back(Box(*platform, "CabinRoof", {0, h + 0.12f, 0},
                                     {w + 0.3f, 0.24f, d + 0.3f}, Color::FromHex(0x6d5a44)));
  Box(*platform, "CabinLight", {0, h - 0.05f, 0}, {w * 0.6f, 0.06f, d * 0.4f},
      Color::FromHex(0xffe7b0), engine::ShaderKind::Unlit);
  Box(*platform, "CabinGlass", {closedSide * w / 2, h / 2, 0}, {0.06f, h, d},
      Color::FromHex(0x9fd3e6, 0.3f));
  int post = 0;
  for (float x : {-w / 2, w / 2})
    for (float z : {-d / 2, d / 2})
      stage.ElevatorFrames.push_back(Box(*platform, "CabinPost" + std::to_string(post++),
                                         {x, h / 2, z}, {0.14f, h, 0.14f},
                                         Color::FromHex(0x6d5a44)));
  return platform;
}

// The frame on the back wall and the two leaves that slide open while the cabin is home.
void DoorsAndFrame(SceneObject& root, Stage& stage, const StageDef& def, SceneObject& platform,
                   Vec3 landing) {
  const float back = def.depth / 2 - 0.12f;
  const float w = kCabinWidth + 0.4f, h = kCabinHeight + 0.3f;
  // The cable the cabin hangs from, from its roof at the landing up to the ceiling; the
  // cabin passes in front of it on its way.
  const float roof = kCabinHeight + 0.24f,
              ceiling = def.size.y - root.transform().localPosition().y;
  if (ceiling > roof)
    Box(root, "Cable", {0, (roof + ceiling) / 2, 0.3f}, {0.07f, ceiling - roof, 0.07f},
        Color::FromHex(0x15151a));
  stage.ElevatorFrames.push_back(Box(root, "FrameTop", {0, h + 0.15f, back},
                                     {w + 0.6f, 0.3f, 0.16f}, Color::FromHex(0x8a6d3b)));
  stage.ElevatorFrames.push_back(Box(root, "FrameLeft", {-w / 2 - 0.15f, h / 2, back},
                                     {0.3f, h, 0.16f}, Color::FromHex(0x8a6d3b)));
  stage.ElevatorFrames.push_back(Box(root, "FrameRight", {w / 2 + 0.15f, h / 2, back},
                                     {0.3f, h, 0.16f}, Color::FromHex(0x8a6d3b)));
  Box(root, "ShaftDark", {0, h / 2, back + 0.06f}, {w, h, 0.04f}, Color::FromHex(0x111114),
      engine::ShaderKind::Unlit);
  auto* motion = root.AddComponent<ElevatorDoorsMotion>();
  motion->cabin = &platform;
  motion->landingLocal = landing;
  const float leaf = w / 2;
  for (float side : {-1.0f, 1.0f}) {
    SceneObject* o =
        Box(root, side < 0 ? "DoorLeft" : "DoorRight", {side * leaf / 2, h / 2, back - 0.05f},
            {leaf, h, 0.06f}, Color::FromHex(0x9aa3ad));
    stage.ElevatorDoors.push_back(o);
    motion->leaves.push_back({o, side * leaf / 2, side * (leaf / 2 + leaf * 0.92f)});
  }
}

void StartElevatorAt(SceneObject& stageRoot, Stage& stage, const StageDef& def) {
  SceneObject& root = *engine::CreateObject("StartElevator", &stageRoot);
  root.transform().SetLocalPosition({def.start.x, def.start.y, 0});
  SceneObject* platform = Cabin(root, stage, -1);
  DoorsAndFrame(root, stage, def, *platform, Vec3(0));
  // On a raised landing the cabin comes up inside a shaft standing on the floor.
  const float below = def.start.y - 0.6f;
  if (below > 0.5f) {
    Vec3 size{kCabinWidth + 0.4f, below, def.depth};
    SceneObject* shaft = Box(stageRoot, "StartShaft", {def.start.x, below / 2, 0}, size, def.wall);
    Solid(*shaft, size);
    stage.Walls.push_back(shaft);
  }
  auto* e = root.AddComponent<StartElevator>();
  e->elevator = platform;
  e->startElevatorPosLocal = {0, -kStartDrop, 0};
  e->endElevatorPosLocal = Vec3(0);
  e->posPlayerOnElevator = {0, kStandHeight, 0};
  e->time = def.startRide;
  e->moveToPos = {def.start.x + kCabinWidth + 0.2f, def.start.y + kStandHeight, 0};
  e->timeMove = def.startWalk;
  stage.stageEvents.push_back(e);
  SceneObject* spawn = engine::CreateObject("StartPoint", &root);
  spawn->transform().SetLocalPosition({0, kStandHeight, 0});
  stage.startElevator = spawn;
}

void EndElevatorAt(SceneObject& stageRoot, Stage& stage, const StageDef& def) {
  SceneObject& root = *engine::CreateObject("EndElevator", &stageRoot);
  const Vec2 at = def.end;
  root.transform().SetLocalPosition({at.x, at.y, 0});
  SceneObject* platform = Cabin(root, stage, 1);
  DoorsAndFrame(root, stage, def, *platform, Vec3(0));

  // The shaft over the cabin, from just above its roof to the ceiling.
  const float bottom = at.y + kCabinHeight + 0.3f;
  const float left = at.x - kShaftLeft, right = def.size.x / 2;
  if (bottom < def.size.y) {
    Vec3 size{right - left, def.size.y - bottom, def.depth};
    SceneObject* shaft = Box(stageRoot, "EndShaft",
                             {(left + right) / 2, (bottom + def.size.y) / 2, 0}, size, def.wall);
    Solid(*shaft, size);
    stage.Walls.push_back(shaft);
    stage.ElevatorFrames.push_back(Box(stageRoot, "EndShaftLintel",
                                       {(left + right) / 2, bottom + 0.12f, -def.depth / 2 - 0.05f},
                                       {right - left, 0.24f, 0.1f}, Color::FromHex(0x8a6d3b)));
  }
  // The lamp on the front of the cabin's roof: red while the stage cannot be left.
  SceneObject* lamp = Box(*platform, "ExitLamp", {0, kCabinHeight + 0.12f, -kCabinDepth / 2 - 0.2f},
                          {0.7f, 0.2f, 0.06f}, Color::FromHex(0xff3b30), engine::ShaderKind::Unlit);
  auto* l = lamp->AddComponent<ElevatorLamp>();
  l->lamp = lamp->GetComponent<engine::Renderer>();
  l->stage = &stage;

  SceneObject* stop = engine::CreateObject("ElevatorEnd", &root);
  stop->transform().SetLocalPosition({0, kStandHeight, 0});
  // High enough that the ninja, carried away, leaves the room above its ceiling.
  const float lift = std::max(kExitLift + 2.5f, def.size.y + 2.5f - at.y);
  auto* e = root.AddComponent<EndElevator>();
  // From in front of the cabin to past the right wall, so a ninja on that wall boards.
  e->zoneZ = {at.x - kCabinWidth / 2 - 1.9f, def.size.x / 2 + 0.5f};
  e->posZoneY = at.y + kStandHeight;
  e->maxRadiusToZone = 1.5f;
  e->elevatorEnd = stop;
  e->delayToStartElevator = def.endDelay;
  e->elevator = platform;
  e->startLocalPos = Vec3(0);
  e->endLocalPos = {0, lift, 0};
  e->playerPosOnElevator = {0, kStandHeight, 0};
  e->timeUp = lift / def.endLiftSpeed;
  stage.stageEvents.push_back(e);

  auto* arrow = root.AddComponent<StageArrowToElevator>();
  arrow->endElevator = e;
  arrow->localPositionElevator = {at.x, at.y + kStandHeight, 0};
  stage.stageEvents.push_back(arrow);

  SceneObject* endPoint = engine::CreateObject("EndPoint", &root);
  endPoint->transform().SetLocalPosition({0, kStandHeight + kExitLift, 0});
  stage.endElevator = endPoint;
}

}  // namespace

void BuildStageElevators(SceneObject& root, Stage& stage, const StageDef& def) {
  StartElevatorAt(root, stage, def);
  EndElevatorAt(root, stage, def);
}

}  // namespace content
