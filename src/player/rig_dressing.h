#pragma once
// Draws a character rig: one mesh per solid part of its look, fixed to the part's bone.

#include <vector>

#include "engine/anim/rig.h"
#include "engine/render/renderer.h"

// The name of every part object the dressing creates.
inline constexpr const char* kRigPartName = "part";

// Creates the part meshes under the rig's bones; returns their renderers (body first).
std::vector<engine::MeshRenderer*> DressRig(engine::Rig& rig);
