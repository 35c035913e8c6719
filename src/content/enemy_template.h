#pragma once
// Enemy and boss templates from content/enemies/*.json: one template per file, named by
// its "name". A file gives the kind (soldier, ninja, fly, tank, robot), the figure (look,
// colours, scale), the authored values of the kind, the weapon in its hand and the pose
// it is held in. Stage files place copies by name, with their patrol or flight points.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class ContentNode;
class SceneObject;
}  // namespace engine

namespace content {

enum class EnemyKind { Soldier, Ninja, Fly, Tank, Robot };

// What the weapon in the hand looks like, and how it is held (relative to the hand's grip).
struct WeaponPose {
  std::string model = "rifle";  // rifle, pistol, bazooka, shuriken, laser
  // The weapon template (content/weapons.json) that fires; by default the model's own.
  std::string arms;
  engine::Vec3 position{0};
  // Degrees; the default lays the barrel along the forearm.
  engine::Vec3 euler{90, 0, 0};
  engine::Color colour = engine::Color::FromHex(0x2b2d31);
};

struct EnemyDef {
  std::string name;
  EnemyKind kind = EnemyKind::Soldier;
  std::string look = "soldier";  // soldier, ninja, flyingSoldier, armouredSoldier, robot
  std::map<std::string, engine::Color> colours;  // palette slots to override
  float scale = 1;
  int health = 1;
  float layDuration = 2;
  engine::Vec3 posAttackIcon{0, 2.3f, 0};
  bool SpineDirToEnemy = false;
  WeaponPose weapon;
  engine::Color deadColour = engine::Color::FromHex(0x3a3a40);
  // The ninja.
  float delayBetweenJumps = 1.2f;
  float mass = 100;
  // The flying soldier: units per second along its path.
  float speedMove = 2;
  // Authored attack settings, handed to the attack cycle.
  float BeforeAttackDelay = 0;
  float AfterAttackDelay = 0.3f;
  bool AttackPlayerIfNear = false;
};

// Throws engine::ContentError naming the file and path of a bad value.
EnemyDef ParseEnemy(const engine::ContentNode& root);
// Registers every enemy under `dir` (content/enemies by default); returns the names.
std::vector<std::string> RegisterEnemyTemplates(const std::filesystem::path& dir = {});
void RegisterEnemyTemplate(const EnemyDef& def);

// Places a copy of enemy template `name` under `parent`, its feet at local `at`; `points`
// become its patrol (ninja: where its feet land) or flight (flying soldier: where it
// hovers) points, as markers under `pointParent`. Null (with a log line) for an unknown
// template.
engine::SceneObject* PlaceEnemy(const std::string& name, engine::SceneObject& parent, engine::Vec2 at,
                                const std::vector<engine::Vec2>& points, engine::SceneObject& pointParent);

}  // namespace content
