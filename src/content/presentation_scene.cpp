/*
 * Sets a level's fog, gives the player its list of dust puffs and builds the exit arrow on a
 * canvas of its own. The arrow's numbers are parsed and checked from exit_arrow.json.
 * LoadExitArrow keeps the result in a file-wide optional, and BuildLevelPresentation uses that
 * copy or, when none has been kept, reads the file at that moment.
 */
#include "src/content/presentation_scene.h"

#include <optional>

#include "engine/platform/content.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"

#include "src/content/color_schemes.h"
#include "src/content/level_scene.h"
#include "src/player/player.h"
#include "src/presentation/arrow_to_elevator.h"
#include "src/presentation/end_elevator.h"
#include "src/presentation/stage_color_scheme.h"

namespace content {

using engine::SceneObject;
using engine::Vec2;

namespace {

// The arrow circles the middle of the screen, where the camera keeps the ninja, at the
// end of an invisible arm that turns towards the exit.
void BuildExitArrow(const ExitArrowDef& def) {
  engine::Construction c;
  SceneObject* canvasObj = engine::CreateObject("ExitArrowCanvas");
  auto* canvas = canvasObj->AddComponent<engine::ui::Canvas>();
  canvas->SetSortingOrder(5);
  // The arm has no size and serves as a pivot. The picture is its child at x = radius, so turning
  // the arm half round carries the picture from x = 190 to x = -190 with the default radius.
  SceneObject* arm = engine::ui::CreateWidget("Arrow", canvasObj);
  auto& armRect = engine::ui::EnsureRect(*arm);
  armRect.SetAnchors(Vec2(0.5f), Vec2(0.5f));
  armRect.SetAnchoredPosition({0, -40});
  armRect.SetSizeDelta(Vec2(0));
  SceneObject* pic = engine::ui::CreateWidget("ArrowSprite", arm);
  auto& picRect = engine::ui::EnsureRect(*pic);
  picRect.SetAnchors(Vec2(0.5f), Vec2(0.5f));
  picRect.SetAnchoredPosition({def.radius, 0});
  picRect.SetSizeDelta({def.StartSize, def.StartSize});
  auto* img = pic->AddComponent<engine::ui::Image>();
  img->SetSprite(engine::ui::SpriteLibrary::Default().Find("arrow"));
  img->SetPreserveAspect(true);
  img->SetColor(def.colour);
  img->SetRaycastTarget(false);
  // Starts hidden, so a new level shows no arrow until the image is enabled through the
  // arrowSprite reference set below.
  img->SetEnabled(false);
  auto* arrow = canvasObj->AddComponent<ArrowToElevator>();
  arrow->arrow = arm;
  arrow->arrowSprite = img;
}

}  // namespace

// A value the file leaves out keeps the struct's default, passed as the fallback. Both limits are
// inclusive: a radius of 0 passes and puts the picture on the pivot.
ExitArrowDef ParseExitArrow(const engine::ContentNode& root) {
  ExitArrowDef d;
  d.StartSize = root.Float("StartSize", d.StartSize);
  if (d.StartSize < StageArrowToElevator::kMinSize)
    root.Fail("StartSize", "the arrow grows from 80 to StartSize, so StartSize is at least 80");
  d.radius = root.Float("radius", d.radius);
  if (d.radius < 0) root.Fail("radius", "must not be negative");
  d.colour = root.Colour("colour", d.colour);
  return d;
}

namespace {
// Read with the rest of the content, so a bad file stops the game before any scene runs.
std::optional<ExitArrowDef> loadedArrow;
}  // namespace

ExitArrowDef LoadShippedExitArrow() {
  return ParseExitArrow(
      engine::ContentDocument::Load(engine::Content::File("exit_arrow.json")).Root());
}

// A bad file throws before the assignment, so an arrow kept earlier stays as it was.
void LoadExitArrow() { loadedArrow = LoadShippedExitArrow(); }

void BuildLevelPresentation(const LevelSceneDef& def, Player& player) {
  engine::RenderSettings::SetFog(true);
  engine::RenderSettings::SetFogColor(def.fogColor);
  engine::RenderSettings::SetFogDistances(14, 70);
  // Emptied first so that building again with the same player does not list each scheme twice. The
  // list is complete before InstantiateDustPoof is called.
  player.colorSchemesDustPoof.clear();
  for (const std::string& name : StageColorSchemes::Names())
    player.colorSchemesDustPoof.push_back({name, {DustPoofTemplateName(name)}});
  player.InstantiateDustPoof();
  BuildExitArrow(loadedArrow ? *loadedArrow : LoadShippedExitArrow());
}

}  // namespace content
