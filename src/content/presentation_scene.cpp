#include "src/content/presentation_scene.h"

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
#include "src/presentation/stage_color_scheme.h"

namespace content {

using engine::SceneObject;
using engine::Vec2;

namespace {

// The arrow circles the middle of the screen, where the camera keeps the ninja, at the
// end of an invisible arm that turns towards the exit.
void BuildExitArrow() {
  engine::Construction c;
  SceneObject* canvasObj = engine::CreateObject("ExitArrowCanvas");
  auto* canvas = canvasObj->AddComponent<engine::ui::Canvas>();
  canvas->SetSortingOrder(5);
  SceneObject* arm = engine::ui::CreateWidget("Arrow", canvasObj);
  auto& armRect = engine::ui::EnsureRect(*arm);
  armRect.SetAnchors(Vec2(0.5f), Vec2(0.5f));
  armRect.SetAnchoredPosition({0, -40});
  armRect.SetSizeDelta(Vec2(0));
  SceneObject* pic = engine::ui::CreateWidget("ArrowSprite", arm);
  auto& picRect = engine::ui::EnsureRect(*pic);
  picRect.SetAnchors(Vec2(0.5f), Vec2(0.5f));
  picRect.SetAnchoredPosition({190, 0});
  picRect.SetSizeDelta({150, 150});
  auto* img = pic->AddComponent<engine::ui::Image>();
  img->SetSprite(engine::ui::SpriteLibrary::Default().Find("arrow"));
  img->SetPreserveAspect(true);
  img->SetColor(engine::Color::FromHex(0xffd25a));
  img->SetRaycastTarget(false);
  img->SetEnabled(false);
  auto* arrow = canvasObj->AddComponent<ArrowToElevator>();
  arrow->arrow = arm;
  arrow->arrowSprite = img;
}

}  // namespace

void BuildLevelPresentation(const LevelSceneDef& def, Player& player) {
  StageColorSchemes::ConnectHook();
  engine::RenderSettings::SetFog(true);
  engine::RenderSettings::SetFogColor(def.fogColor);
  engine::RenderSettings::SetFogDistances(14, 70);
  player.colorSchemesDustPoof.clear();
  for (const std::string& name : StageColorSchemes::Names())
    player.colorSchemesDustPoof.push_back({name, {DustPoofTemplateName(name)}});
  player.InstantiateDustPoof();
  BuildExitArrow();
}

}  // namespace content
