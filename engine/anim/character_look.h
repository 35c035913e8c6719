#pragma once
// What a character looks like: body proportions, a palette and the solid parts drawn on
// its bones. A skin is a look: swapping it changes colours, parts and proportions of a rig
// without touching its animation.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/pose.h"
#include "engine/core/math.h"

namespace engine {

enum class PartShape : uint8_t { Box, Capsule, Sphere };

// Palette slots; parts name a slot, the look gives the colour.
enum class LookColor : uint8_t { Suit, Accent, Skin, Dark, Eyes, Metal, Count };
inline constexpr int kLookColorCount = static_cast<int>(LookColor::Count);

// One solid piece, fixed to a bone. Sizes are full extents: a box's width, height and
// depth; a capsule's diameter (x), total length along its local y, and depth diameter (z);
// a sphere's three diameters (an ellipsoid).
struct RigPart {
  Bone bone = Bone::Hips;
  PartShape shape = PartShape::Box;
  Vec3 center{0};  // in bone space
  Vec3 size{0.1f};
  Vec3 euler{0};  // degrees, in bone space
  LookColor color = LookColor::Suit;
};

// Lengths in metres of a standing figure whose feet are at its origin.
struct RigProportions {
  float ankle = 0.08f;
  float lowerLeg = 0.40f;
  float upperLeg = 0.42f;
  float hipWidth = 0.20f;
  float spine = 0.20f;  // hips to the chest pivot
  float chest = 0.24f;  // chest pivot to the neck
  float neck = 0.08f;
  float head = 0.27f;  // head diameter
  float shoulderWidth = 0.40f;
  float upperArm = 0.29f;
  float lowerArm = 0.26f;
  float hand = 0.09f;
  float limb = 0.11f;  // thickness of arms; legs are a little thicker
  float HipHeight() const { return ankle + lowerLeg + upperLeg; }
  float Height() const { return HipHeight() + spine + chest + neck + head; }
};

struct CharacterLook {
  std::string name;
  RigProportions body;
  std::array<Color, kLookColorCount> colors{};
  std::vector<RigPart> parts;

  const Color& color(LookColor c) const { return colors[static_cast<size_t>(c)]; }
  // Bone offsets of the standing figure; every rotation is the identity.
  Pose RestPose() const;
};

// The figures of the game. Each builder returns a fresh look that callers may adjust
// (a skin recolours a ninja; a boss is a larger soldier).
namespace Looks {
struct Palette {
  Color suit, accent, skin, dark, eyes, metal;
};
std::shared_ptr<CharacterLook> Ninja(const Palette& palette, std::string name = "Ninja");
std::shared_ptr<CharacterLook> HeroNinja();   // the player's default: dark suit, red band
std::shared_ptr<CharacterLook> EnemyNinja();  // pale suit, purple band
std::shared_ptr<CharacterLook> Soldier(const Palette& palette, std::string name = "Soldier");
std::shared_ptr<CharacterLook> Soldier();
std::shared_ptr<CharacterLook> FlyingSoldier();    // a soldier with a jet pack
std::shared_ptr<CharacterLook> ArmouredSoldier();  // bulky; its helmet is a separate object
std::shared_ptr<CharacterLook> Robot();
}  // namespace Looks

}  // namespace engine
