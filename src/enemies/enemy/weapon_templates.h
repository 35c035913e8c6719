#pragma once
// The enemies' arsenal as templates: every weapon (its kind, firing pattern, sight and
// beam, and the model in hand) and every shell (speed, mask, push, look), authored in
// content/weapons.json. Enemy templates put a weapon in a hand with PlaceWeapon.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/layers.h"

namespace engine {
class ContentNode;
class SceneObject;
}  // namespace engine

namespace Game::Enemy::Weapon {

class Weapon;

struct ShellDef {
  enum class Kind { Shell, Piston, Laser } kind = Kind::Piston;
  float velocity = 12;
  float pushForce = 0;
  engine::LayerMask mask = 0;
  engine::Vec3 size{0.1f, 0.1f, 0.4f};
  engine::Color colour;
  engine::Color trail;
  float trailTime = 0.15f;  // how long the streak behind it lasts, seconds
  float trailWidth = 0.1f;
};

struct WeaponDef {
  enum class Kind { Piston, Raycast, Laser } kind = Kind::Piston;
  std::string shell;   // a shell of the catalogue; none for a ray weapon
  int shotsCount = 1;  // more than one: a burst
  float delayBetweenShots = 0.2f;
  float distance = 20;  // ray weapons
  int pushForce = 0;
  struct Sight {
    float distance = 30;
    float notShowAfterFireTime = 0.5f;
    engine::Color colour;
  };
  std::optional<Sight> laserSight;
  std::optional<float> beamDuration;
  engine::Color beamColour;
  float length = 0.7f;  // of the barrel
  engine::Color colour;
};

struct WeaponCatalogue {
  std::map<std::string, ShellDef, std::less<>> shells;
  std::map<std::string, WeaponDef, std::less<>> weapons;
};

// Throws engine::ContentError naming the file and field of the first fault (an unknown
// kind, pattern or layer, a weapon whose shell is missing, a value out of range).
WeaponCatalogue ParseWeaponCatalogue(const engine::ContentNode& root);
// Registers a template for every shell and weapon, named as in the catalogue.
void RegisterWeaponTemplates(const WeaponCatalogue& catalogue);
// content/weapons.json, and the attack icon's template.
void RegisterShippedWeaponTemplates();

// A copy of weapon template `name` in `hand`; null (logged) for an unknown template.
Weapon* PlaceWeapon(std::string_view name, engine::SceneObject* hand);

}  // namespace Game::Enemy::Weapon
