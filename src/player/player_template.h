#pragma once
// The ninja as a scene object tree, and the scene pieces its aim draws with (the preview
// line and its marker, the hint, the slow-motion controller). Authored values come from
// content/player.json.

#include <filesystem>

#include "engine/core/math.h"
#include "engine/scene/scene_object.h"

namespace engine {
class ContentNode;
}
class Player;

struct PlayerSettings {
  float forceJumpMin = 300;
  float forceJumpMax = 500;
  float timeForSlow = 0.6f;
  int maxHealth = 3;
  float invulnerabilityDuration = 2.0f;
  float jumpInEnemyVelocityMultiplier = 1.5f;
  float projectileReflectionRadius = 1.6f;
  float minVelDotForReflection = -0.5f;
  float bodyRadius = 0.5f;
  float bodyHeight = 2.0f;
  float mass = 1.0f;
  float friction = 1.0f;
  engine::Vec3 probeOffset{0, -0.9f, 0};
  float probeRadius = 0.2f;
  float attackRadius = 0.9f;
  float attackHeight = 2.6f;
  engine::Color colour = engine::Color::FromHex(0x1a1a1f);

  // Throws engine::ContentError naming the file and field of a bad value.
  static PlayerSettings FromContent(const engine::ContentNode& node);
  // content/player.json.
  static PlayerSettings Load();
};

// Fills `root` with the ninja: body, capsule, contact relay, ground probe, attack volume,
// model, weapon slot and effects, and the Player component. Returns the Player.
Player* BuildPlayer(engine::SceneObject& root, const PlayerSettings& settings = {});

// The preview line with its dots, end marker and cut path (LineTrajectory), the drag hint
// (DragToAim, whose widget the interface hands over) and the slow-motion controller
// (TimeControll), each on its own object.
void BuildAimPieces();

// Registers the template "Player" (built from content/player.json).
void RegisterPlayerTemplate();
