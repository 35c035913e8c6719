#pragma once
// The interface's controls as a player sees them: found by the name of their object and
// tapped at their centre on the screen.

#include <optional>
#include <string_view>

#include "engine/core/math.h"

namespace Runner {

// Screen pixels (origin bottom left) of the centre of the active, interactable control
// whose object is named `name`; none when no such control is on screen. A control is an
// object with a Selectable (a button, a toggle) and a rect transform.
std::optional<engine::Vec2> ControlCentre(std::string_view name);

// The same for the first such control whose name starts with `prefix` (the chest room's
// chests, one control each).
std::optional<engine::Vec2> ControlCentreWithPrefix(std::string_view prefix);

// True when an object of that name is active in the scene (a panel, a control).
bool IsShown(std::string_view name);

}  // namespace Runner
