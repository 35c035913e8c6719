/*
 * Turns body proportions into a rest pose and into lists of coloured solids fixed to bones. Each
 * figure builder fills the palette, adjusts the proportions if it needs to, then adds torso, head
 * and gear parts and the limbs through shared helpers. Part sizes are computed from the
 * proportions at the moment a part is added, while the rest pose reads them when it is called.
 * Proportions must therefore be final before the first part is added; changing them later moves
 * the bones but leaves the parts at their old size.
 */
#include "engine/anim/character_look.h"

#include <utility>

namespace engine {

Pose CharacterLook::RestPose() const {
  const RigProportions& b = body;
  Pose p;
  auto at = [&](Bone bone, Vec3 offset) { p[bone].position = offset; };
  // Offsets accumulate up the body: with the default lengths the hips are at 0.08 + 0.40 + 0.42 =
  // 0.90, the chest pivot at 1.10, the neck at 1.34 and the head at 1.42.
  at(Bone::Hips, {0, b.HipHeight(), 0});
  at(Bone::Spine, {0, 0.05f, 0});
  // Takes off the 0.05 already given to Spine, so the two offsets together make exactly b.spine.
  at(Bone::Spine2, {0, b.spine - 0.05f, 0});
  at(Bone::Spine2IK, {0, 0, 0});
  at(Bone::Neck, {0, b.chest, 0});
  at(Bone::Head, {0, b.neck, 0});
  // Lies up and forward (+z) of the head pivot, at (0, 0.135, 0.243) for the default head of 0.27,
  // which gives the look-at chain a tip to aim with.
  at(Bone::HeadEnd, {0, b.head * 0.5f, b.head * 0.9f});
  // Left is negative x. The shoulders sit 0.05 below the neck joint, 0.2 to each side by default.
  at(Bone::LeftUpperArm, {-b.shoulderWidth * 0.5f, b.chest - 0.05f, 0});
  at(Bone::RightUpperArm, {b.shoulderWidth * 0.5f, b.chest - 0.05f, 0});
  // Limbs hang straight down at rest, so a joint's offset is simply the length of the segment
  // above it along negative y.
  for (Bone lower : {Bone::LeftLowerArm, Bone::RightLowerArm}) at(lower, {0, -b.upperArm, 0});
  for (Bone hand : {Bone::LeftHand, Bone::RightHand}) at(hand, {0, -b.lowerArm, 0});
  at(Bone::RightFinger, {0, -b.hand * 0.9f, 0.02f});
  at(Bone::WeaponSlot, {0, -b.hand * 0.5f, 0});
  at(Bone::LeftUpperLeg, {-b.hipWidth * 0.5f, -0.03f, 0});
  at(Bone::RightUpperLeg, {b.hipWidth * 0.5f, -0.03f, 0});
  for (Bone lower : {Bone::LeftLowerLeg, Bone::RightLowerLeg}) at(lower, {0, -b.upperLeg, 0});
  for (Bone foot : {Bone::LeftFoot, Bone::RightFoot}) at(foot, {0, -b.lowerLeg, 0});
  return p;
}

namespace Looks {
namespace {

using C = LookColor;

// The order must match the LookColor enum, because color() indexes this array by the enum's value.
void SetPalette(CharacterLook& look, const Palette& p) {
  look.colors = {p.suit, p.accent, p.skin, p.dark, p.eyes, p.metal};
}

void Add(CharacterLook& look, Bone bone, PartShape shape, Vec3 center, Vec3 size, LookColor color,
         Vec3 euler = Vec3(0)) {
  look.parts.push_back({.bone = bone,
                        .shape = shape,
                        .center = center,
                        .size = size,
                        .euler = euler,
                        .color = color});
}

// Limbs, hands and feet, the same on every humanoid.
void AddLimbs(CharacterLook& look, LookColor sleeve, LookColor glove, LookColor boot,
              LookColor guard) {
  // Everything below scales with these lengths except the foot's width, length and forward shift,
  // which are fixed.
  const RigProportions& b = look.body;
  for (bool left : {true, false}) {
    Bone upperArm = left ? Bone::LeftUpperArm : Bone::RightUpperArm;
    Bone lowerArm = left ? Bone::LeftLowerArm : Bone::RightLowerArm;
    Bone hand = left ? Bone::LeftHand : Bone::RightHand;
    Bone upperLeg = left ? Bone::LeftUpperLeg : Bone::RightUpperLeg;
    Bone lowerLeg = left ? Bone::LeftLowerLeg : Bone::RightLowerLeg;
    Bone foot = left ? Bone::LeftFoot : Bone::RightFoot;
    float limb = b.limb;
    Add(look, upperArm, PartShape::Sphere, {0, -0.01f, 0}, Vec3(limb * 1.35f), sleeve);
    // Centred halfway down the bone and longer than it by 0.4 of the limb's thickness, so the ends
    // overlap the neighbouring parts and cover the joints. By default 0.29 becomes 0.334, which is
    // 0.022 past each end.
    Add(look, upperArm, PartShape::Capsule, {0, -b.upperArm * 0.5f, 0},
        {limb, b.upperArm + limb * 0.4f, limb}, sleeve);
    Add(look, lowerArm, PartShape::Capsule, {0, -b.lowerArm * 0.5f, 0},
        {limb * 0.9f, b.lowerArm + limb * 0.4f, limb * 0.9f}, sleeve);
    // The guard is wider than the forearm it wraps (1.08 against 0.9 of the limb) so that it shows
    // outside it. It covers the outer part of the bone, about 0.10 to 0.22 down a 0.26 forearm.
    Add(look, lowerArm, PartShape::Box, {0, -b.lowerArm * 0.62f, 0},
        {limb * 1.08f, b.lowerArm * 0.45f, limb * 1.08f}, guard);
    Add(look, hand, PartShape::Sphere, {0, -b.hand * 0.5f, 0.005f},
        {b.hand * 1.05f, b.hand * 1.2f, b.hand}, glove);
    // Legs take their thickness from the arms: 0.11 gives 0.143, so a builder that changes limb
    // thickens both.
    float leg = limb * 1.3f;
    Add(look, upperLeg, PartShape::Capsule, {0, -b.upperLeg * 0.5f, 0},
        {leg, b.upperLeg + leg * 0.5f, leg}, sleeve);
    Add(look, lowerLeg, PartShape::Capsule, {0, -b.lowerLeg * 0.5f, 0},
        {leg * 0.88f, b.lowerLeg + leg * 0.4f, leg * 0.88f}, sleeve);
    Add(look, lowerLeg, PartShape::Box, {0, -b.lowerLeg * 0.72f, 0.005f},
        {leg * 0.98f, b.lowerLeg * 0.4f, leg * 0.98f}, guard);
    // Shifted 0.05 forward, so the 0.25 long boot reaches 0.175 ahead of the ankle and 0.075
    // behind it.
    Add(look, foot, PartShape::Box, {0, -b.ankle * 0.45f, 0.05f}, {0.11f, b.ankle + 0.02f, 0.25f},
        boot);
  }
}

// Pelvis, belly and chest.
void AddTorso(CharacterLook& look, float chestDepth, LookColor belt) {
  const RigProportions& b = look.body;
  Add(look, Bone::Hips, PartShape::Box, {0, -0.01f, 0}, {b.hipWidth + 0.15f, 0.17f, 0.2f}, C::Suit);
  // Slightly wider and deeper than the pelvis box, by 0.02 and 0.015 in total, so the belt stands
  // out and their faces do not coincide.
  Add(look, Bone::Hips, PartShape::Box, {0, 0.065f, 0}, {b.hipWidth + 0.17f, 0.055f, 0.215f}, belt);
  // Centred between the Spine and Spine2 joints and 0.04 longer than that gap, so it runs 0.02
  // into the pelvis and the chest and leaves no opening when the back bends.
  Add(look, Bone::Spine, PartShape::Box, {0, (b.spine - 0.05f) * 0.5f, 0},
      {b.shoulderWidth - 0.1f, b.spine - 0.01f, chestDepth * 0.85f}, C::Suit);
  // Fixed to Spine2IK, so the chest follows any rotation given to that bone.
  Add(look, Bone::Spine2IK, PartShape::Box, {0, b.chest * 0.48f, 0},
      {b.shoulderWidth - 0.02f, b.chest + 0.03f, chestDepth}, C::Suit);
  Add(look, Bone::Neck, PartShape::Capsule, {0, b.neck * 0.5f, 0}, {0.1f, b.neck + 0.07f, 0.1f},
      C::Suit);
}

}  // namespace

std::shared_ptr<CharacterLook> Ninja(const Palette& palette, std::string name) {
  auto look = std::make_shared<CharacterLook>();
  look->name = std::move(name);
  SetPalette(*look, palette);
  const RigProportions& b = look->body;
  float h = b.head;
  AddTorso(*look, 0.21f, C::Accent);
  // Hood, face opening, eyes and the headband whose tails stream behind.
  Add(*look, Bone::Head, PartShape::Sphere, {0, h * 0.5f, 0}, {h, h * 1.08f, h * 1.02f}, C::Suit);
  Add(*look, Bone::Head, PartShape::Box, {0, h * 0.56f, h * 0.41f}, {h * 0.72f, h * 0.19f, 0.05f},
      C::Skin);
  for (float x : {-1.f, 1.f})
    Add(*look, Bone::Head, PartShape::Box, {x * h * 0.15f, h * 0.56f, h * 0.46f},
        {0.055f, 0.03f, 0.02f}, C::Eyes);
  // One box through the whole head: it is larger than the hood at this height, so only its rim
  // shows, as a band.
  Add(*look, Bone::Head, PartShape::Box, {0, h * 0.78f, 0}, {h * 1.05f, 0.055f, h * 1.06f},
      C::Accent);
  Add(*look, Bone::Head, PartShape::Box, {0.035f, h * 0.74f, -h * 0.72f}, {0.05f, 0.025f, 0.26f},
      C::Accent, {28, 12, 0});
  // Shorter than the other tail (0.2 against 0.26) and yawed the opposite way, so the two spread
  // apart.
  Add(*look, Bone::Head, PartShape::Box, {-0.03f, h * 0.7f, -h * 0.66f}, {0.05f, 0.025f, 0.2f},
      C::Accent, {42, -10, 0});
  // Scarf and a sheath across the back.
  Add(*look, Bone::Neck, PartShape::Box, {0, 0.0f, 0}, {0.2f, 0.06f, 0.17f}, C::Accent);
  // With the chest 0.21 deep its back is at z -0.105; the sheath begins at -0.1075, so it lies
  // just behind it. A deeper chest would swallow it.
  Add(*look, Bone::Spine2IK, PartShape::Box, {0.02f, b.chest * 0.5f, -0.13f},
      {0.045f, 0.62f, 0.045f}, C::Dark, {0, 0, 38});
  AddLimbs(*look, C::Suit, C::Dark, C::Dark, C::Dark);
  return look;
}

// Differs from the enemy's look only in palette and name; shape and proportions come from the same
// builder.
std::shared_ptr<CharacterLook> HeroNinja() {
  return Ninja({.suit = Color::FromHex(0x23252e),
                .accent = Color::FromHex(0xd8332c),
                .skin = Color::FromHex(0xf0c8a0),
                .dark = Color::FromHex(0x121216),
                .eyes = Color::FromHex(0x101010),
                .metal = Color::FromHex(0xb8bcc6)},
               "HeroNinja");
}

std::shared_ptr<CharacterLook> EnemyNinja() {
  return Ninja({.suit = Color::FromHex(0xe4e2dc),
                .accent = Color::FromHex(0x7a3cc0),
                .skin = Color::FromHex(0xe6b890),
                .dark = Color::FromHex(0x3a3346),
                .eyes = Color::FromHex(0xc01818),
                .metal = Color::FromHex(0xb8bcc6)},
               "EnemyNinja");
}

std::shared_ptr<CharacterLook> Soldier(const Palette& palette, std::string name) {
  auto look = std::make_shared<CharacterLook>();
  look->name = std::move(name);
  SetPalette(*look, palette);
  const RigProportions& b = look->body;
  float h = b.head;
  // The vest that follows is 0.26 deep around this 0.22 chest, so it stands out 0.025 in front and
  // 0.015 behind, while the suit still shows at the sides.
  AddTorso(*look, 0.22f, C::Dark);
  // Vest over the chest, pouches on the belt.
  Add(*look, Bone::Spine2IK, PartShape::Box, {0, b.chest * 0.42f, 0.005f},
      {b.shoulderWidth - 0.06f, b.chest * 0.9f, 0.26f}, C::Accent);
  for (float x : {-1.f, 1.f})
    Add(*look, Bone::Hips, PartShape::Box, {x * 0.1f, 0.03f, 0.11f}, {0.08f, 0.08f, 0.05f},
        C::Accent);
  // Face, helmet with its rim, goggles.
  Add(*look, Bone::Head, PartShape::Sphere, {0, h * 0.46f, 0.01f}, {h * 0.92f, h, h * 0.95f},
      C::Skin);
  // Spans 0.34 to 1.06 of the head's size in height and is wider than the face, so it encloses the
  // crown, which ends at 0.96, and leaves the chin bare.
  Add(*look, Bone::Head, PartShape::Sphere, {0, h * 0.7f, -0.005f},
      {h * 1.12f, h * 0.72f, h * 1.14f}, C::Metal);
  Add(*look, Bone::Head, PartShape::Box, {0, h * 0.6f, 0.0f}, {h * 1.18f, 0.03f, h * 1.2f},
      C::Metal);
  Add(*look, Bone::Head, PartShape::Box, {0, h * 0.5f, h * 0.42f}, {h * 0.7f, h * 0.14f, 0.05f},
      C::Eyes);
  AddLimbs(*look, C::Suit, C::Dark, C::Dark, C::Suit);
  return look;
}

std::shared_ptr<CharacterLook> Soldier() {
  return Soldier({.suit = Color::FromHex(0x5b6b3a),
                  .accent = Color::FromHex(0x3f4a2a),
                  .skin = Color::FromHex(0xe0b088),
                  .dark = Color::FromHex(0x26281f),
                  .eyes = Color::FromHex(0x202830),
                  .metal = Color::FromHex(0x4e5a36)});
}

// Adds its gear to a finished soldier. That is sound because the proportions stay as they were
// when the soldier's parts were sized.
std::shared_ptr<CharacterLook> FlyingSoldier() {
  auto look = Soldier({.suit = Color::FromHex(0x3d5a80),
                       .accent = Color::FromHex(0x293d56),
                       .skin = Color::FromHex(0xe0b088),
                       .dark = Color::FromHex(0x1c2430),
                       .eyes = Color::FromHex(0xf0a020),
                       .metal = Color::FromHex(0x8d99ae)},
                      "FlyingSoldier");
  const RigProportions& b = look->body;
  // The pack's front is at z -0.19 + 0.065 = -0.125, exactly the back of the soldier's vest;
  // changing the depth of either opens a gap or sinks the pack.
  Add(*look, Bone::Spine2IK, PartShape::Box, {0, b.chest * 0.42f, -0.19f}, {0.3f, 0.32f, 0.13f},
      C::Metal);
  // The nozzles start 0.03 inside the bottom of the pack and reach 0.11 below it.
  for (float x : {-1.f, 1.f})
    Add(*look, Bone::Spine2IK, PartShape::Capsule, {x * 0.09f, b.chest * 0.42f - 0.2f, -0.19f},
        {0.08f, 0.14f, 0.08f}, C::Dark);
  return look;
}

std::shared_ptr<CharacterLook> ArmouredSoldier() {
  auto look = std::make_shared<CharacterLook>();
  look->name = "ArmouredSoldier";
  SetPalette(*look, {.suit = Color::FromHex(0x4a4e57),
                     .accent = Color::FromHex(0x2f3238),
                     .skin = Color::FromHex(0xd8a880),
                     .dark = Color::FromHex(0x1a1b1f),
                     .eyes = Color::FromHex(0x202020),
                     .metal = Color::FromHex(0x8a9099)});
  // A reference into the look, so these changes reach the helpers and the rest pose. They must
  // come before AddTorso, which sizes parts from them.
  RigProportions& b = look->body;
  b.shoulderWidth = 0.5f;
  b.chest = 0.27f;
  b.limb = 0.14f;
  // Wider hips make room for the thicker legs: thighs of 0.14 * 1.3 = 0.182 with centres 0.24
  // apart leave 0.058 between them, where the default 0.20 would leave 0.018.
  b.hipWidth = 0.24f;
  float h = b.head;
  AddTorso(*look, 0.27f, C::Dark);
  Add(*look, Bone::Spine2IK, PartShape::Box, {0, b.chest * 0.46f, 0.02f},
      {b.shoulderWidth - 0.04f, b.chest * 0.95f, 0.3f}, C::Metal);
  // The sign of x mirrors both the outward shift and the tilt of the shoulder plates, so the two
  // sides match.
  for (float x : {-1.f, 1.f}) {
    Bone arm = x < 0 ? Bone::LeftUpperArm : Bone::RightUpperArm;
    Add(*look, arm, PartShape::Box, {x * 0.02f, 0.0f, 0}, {0.2f, 0.12f, 0.22f}, C::Metal,
        {0, 0, x * 12});
  }
  Add(*look, Bone::Head, PartShape::Sphere, {0, h * 0.46f, 0.01f}, {h * 0.95f, h, h * 0.95f},
      C::Skin);
  // Covers the lower face, from 0.15 to 0.45 of the head's size, and stands out in front of it.
  Add(*look, Bone::Head, PartShape::Box, {0, h * 0.3f, h * 0.3f}, {h * 0.8f, h * 0.3f, 0.12f},
      C::Dark);
  AddLimbs(*look, C::Suit, C::Dark, C::Dark, C::Metal);
  return look;
}

std::shared_ptr<CharacterLook> Robot() {
  auto look = std::make_shared<CharacterLook>();
  look->name = "Robot";
  SetPalette(*look, {.suit = Color::FromHex(0xa7adb8),
                     .accent = Color::FromHex(0xe0a030),
                     .skin = Color::FromHex(0xa7adb8),
                     .dark = Color::FromHex(0x30343c),
                     .eyes = Color::FromHex(0xff3030),
                     .metal = Color::FromHex(0xc8ccd4)});
  RigProportions& b = look->body;
  b.shoulderWidth = 0.46f;
  b.limb = 0.12f;
  float h = b.head;
  AddTorso(*look, 0.25f, C::Accent);
  // Set into the chest, whose front is at z 0.125, so that 0.01 of the plate shows.
  Add(*look, Bone::Spine2IK, PartShape::Box, {0, b.chest * 0.5f, 0.12f}, {0.18f, 0.1f, 0.03f},
      C::Accent);
  Add(*look, Bone::Head, PartShape::Box, {0, h * 0.45f, 0}, {h * 0.95f, h * 0.85f, h * 0.9f},
      C::Suit);
  Add(*look, Bone::Head, PartShape::Box, {0, h * 0.5f, h * 0.44f}, {h * 0.75f, h * 0.16f, 0.04f},
      C::Eyes);
  // A single antenna on the right side, its lower end sunk into the head box so that it does not
  // float; about 0.11 rises above the top.
  Add(*look, Bone::Head, PartShape::Capsule, {h * 0.3f, h * 1.0f, 0}, {0.025f, 0.16f, 0.025f},
      C::Dark);
  // Dark limbs with suit-coloured hands and feet, the reverse of the other figures.
  AddLimbs(*look, C::Dark, C::Suit, C::Suit, C::Metal);
  return look;
}

}  // namespace Looks
}  // namespace engine
