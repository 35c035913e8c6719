#pragma once
// The 3D hero that the skin panels show beside their cells: a standing ninja rig dressed in
// a hero skin, holding a weapon skin, drawn only by its own camera.

#include <memory>

#include "engine/core/math.h"
#include "engine/scene/scene_object.h"

namespace engine {
class Camera;
class CharacterLook;
class Rig;
}  // namespace engine
namespace Skins {
class CharacterSkin;
class WeaponSkin;
}  // namespace Skins

namespace Skins {

// The rig look a hero skin stands for: its colours and its proportions.
std::shared_ptr<engine::CharacterLook> MakeHeroLook(const CharacterSkin& skin);

// Re-dresses the rig in the skin; every part's own material gets "_Outline" = outline.
void DressPreviewHero(engine::Rig& rig, const CharacterSkin& skin, float outline);

// Puts a copy of the weapon skin's model into `slot` in place of the one held before. A
// material named "mat_player..." or "mat_weapon..." takes the outline; the renderers under a
// child named "Glow" draw with sorting order 15, over the interface.
void PlaceWeaponInSlot(engine::SceneObject& slot, const WeaponSkin& skin, float outline);

class SkinRepository;

// Every weapon skin without a model of its own gets a blade drawn from its look (with a
// "Glow" child when the look glows), registered as the template "Weapon <Name>".
void RegisterBladeTemplates(const SkinRepository& repo);

struct PreviewHero {
  engine::SceneObject* hero = nullptr;    // the rig's object
  engine::SceneObject* shadow = nullptr;  // a dark disc at its feet
  engine::Rig* rig = nullptr;
  engine::SceneObject* weaponSlot = nullptr;
  engine::Camera* camera = nullptr;  // sees only the hero (layer "UI"), off until a panel opens
};

// Builds a hero at `place` (far from any stage, so the game camera never sees it) and a
// camera that frames it `screenOffset` canvas widths off the screen's centre (negative:
// to the left).
PreviewHero BuildPreviewHero(const std::string& name, engine::Vec3 place, float screenOffset, float cameraDepth);

}  // namespace Skins
