#pragma once
// The interface's controls as a player sees them: found by the name of their object and
// tapped at their centre on the screen.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace Runner {

// Screen pixels (origin bottom left) of the centre of the active, interactable control
// whose object is named `name`; none when no such control is on screen. A control is an
// object with a Selectable (a button, a toggle) and a rect transform.
std::optional<engine::Vec2> ControlCentre(std::string_view name);

// Every control on screen that can be tapped, by object name, in scene order.
struct VisibleControl {
  const std::string* name;  // valid until the scene changes
  engine::Vec2 centre;
};
std::vector<VisibleControl> VisibleControls();

}  // namespace Runner
