#pragma once
// Everything the game uses of the physics world.

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
