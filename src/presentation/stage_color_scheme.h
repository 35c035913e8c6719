#pragma once
// The look every stage of a level shares: one material per group of a stage's renderers,
// the sky, and the picture of the level in the progress bar. The level controller applies
// the level's scheme to each stage copy as it is placed, so the same rooms appear in
// different levels in different colours. Schemes are content, registered by name.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/ui/image.h"

class Stage;

struct StageColorScheme {
  // The only scheme under which a stage's "StarBlink" stays on.
  static constexpr const char* Japan3 = "Japan3ColorScheme";
  // Background objects of this name keep their own material.
  static constexpr const char* SmokeWhiteSoft = "SmokeWhiteSoft";

  std::string name;
  std::shared_ptr<engine::Material> WallstripesMat;
  std::shared_ptr<engine::Material> WallsMat;
  std::shared_ptr<engine::Material> FloorMat;
  std::shared_ptr<engine::Material> ElevatorDoorsMat;
  std::shared_ptr<engine::Material> ElevatorFramesMat;
  std::shared_ptr<engine::Material> BalksMat;
  std::shared_ptr<engine::Material> BackgroundMat;
  std::shared_ptr<engine::Material> SkyboxMat;
  std::shared_ptr<engine::Material> WindowMat;  // may be empty

  // Recolours one stage copy and sets the scene's sky.
  void Apply(Stage& stage) const;
};

// The schemes the game knows, by name.
class StageColorSchemes {
 public:
  static void Register(StageColorScheme scheme);
  // Null for an unknown name.
  static const StageColorScheme* Find(const std::string& name);
  static std::vector<std::string> Names();
  static void Clear();
  // Applies the named scheme to a stage, as the level controller does at every stage load.
  // An unknown name leaves the stage in its authored colours and says so in the log, once
  // per name.
  static void ApplyTo(Stage& stage, const std::string& name);
};

// The landing-dust effect of each scheme is the player's `ColorSchemeDustPoof` list.

// The interface pictures of a level in the progress bar.
struct LevelBackground {
  engine::Ref<engine::ui::Image> TopPattern;
  engine::Ref<engine::ui::Image> BottomPattern;
  engine::Ref<engine::ui::Image> LevelImage;
};
