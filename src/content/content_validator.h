#pragma once
// The content validator: every rule the game expects of its authored data, checked over a
// content folder at once. Each problem is one line, "file: JSON path: what is wrong", and
// every problem is reported, not just the first.

#include <filesystem>
#include <string>
#include <vector>

namespace content {

// The view the game's camera gives of a room: half the visible height at the play plane.
struct CameraView {
  float fieldOfView = 60;  // vertical, degrees
  float distance = 14;     // from the camera to the play plane
  float biasY = 1.5f;      // the camera's height over the ninja's centre, before its clamp
  float ninjaHeight = 2;   // the ninja's body, feet to head (its centre halfway up)
  float HalfHeight() const;
  // The game's own camera, as the level scenes build it.
  static CameraView Game();
};

std::vector<std::string> ValidateContent(const std::filesystem::path& dir,
                                         const CameraView& camera = CameraView::Game());

}  // namespace content
