#pragma once
// Draws a character rig: one mesh per solid part of its look, fixed to the part's bone.

#include <vector>

#include "engine/anim/rig.h"
#include "engine/render/renderer.h"

// The name of every part object the dressing creates.
inline constexpr const char* kRigPartName = "part";

// An outline drawn around every part ("_Outline" width in world units, "_OutlineColor").
struct RigOutline {
  float width = 0;  // 0: none
  engine::Color colour{};
};
// The hero's light rim: it keeps the dark-clad ninja readable against the dark rooms of
// every colour scheme, about two and a half pixels wide on a 1080-pixel-high screen.
inline const RigOutline kHeroOutline{0.04f, engine::Color::FromHex(0xf2e9dc)};

// Creates the part meshes under the rig's bones; returns their renderers (body first).
std::vector<engine::MeshRenderer*> DressRig(engine::Rig& rig, const RigOutline& outline = {});
