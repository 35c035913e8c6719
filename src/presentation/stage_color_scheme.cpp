/*
 * Replaces the shared materials of a stage's renderers with those of a scheme found by name in one
 * map shared by the whole program. A scheme must be registered before ApplyTo can find it and pass
 * the stage to Apply. An empty material leaves its group as it was, but the sky is set even then.
 */
#include "src/presentation/stage_color_scheme.h"

#include <map>
#include <set>

#include "engine/core/log.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"

#include "src/stage/stage.h"

using namespace engine;

namespace {

void SetGroup(const Stage::Parts& parts, const std::shared_ptr<Material>& mat) {
  if (!mat) return;
  for (const auto& ref : parts) {
    SceneObject* o = ref.Get();
    if (!o) continue;
    for (Renderer* r : o->GetComponents<Renderer>()) r->SetSharedMaterial(mat);
  }
}

void SetBackground(SceneObject& o, const std::shared_ptr<Material>& mat) {
  // Only the object of this name is skipped; the walk still goes on into its children.
  if (o.name() != StageColorScheme::SmokeWhiteSoft)
    for (Renderer* r : o.GetComponents<Renderer>()) r->SetSharedMaterial(mat);
  for (const auto& child : o.children()) SetBackground(*child, mat);
}

// Built on the first call, so a Register during static initialisation already finds a live map.
std::map<std::string, StageColorScheme>& Schemes() {
  static std::map<std::string, StageColorScheme> schemes;
  return schemes;
}

}  // namespace

void StageColorScheme::Apply(Stage& stage) const {
  SetGroup(stage.Wallstripes, WallstripesMat);
  SetGroup(stage.Walls, WallsMat);
  SetGroup(stage.Floor, FloorMat);
  SetGroup(stage.ElevatorDoors, ElevatorDoorsMat);
  SetGroup(stage.ElevatorFrames, ElevatorFramesMat);
  SetGroup(stage.Balks, BalksMat);
  if (WindowMat) {
    for (const auto& ref : stage.Windows) {
      SceneObject* o = ref.Get();
      if (!o) continue;
      for (Renderer* r : o->GetComponents<Renderer>()) {
        std::vector<std::shared_ptr<Material>> mats = r->sharedMaterials();
        // A window drawn with one material gets the scheme's glass as a second one
        // rather than losing its frame.
        if (mats.size() < 2) mats.resize(2, mats.empty() ? WindowMat : mats.front());
        // Only the second slot changes: of three materials, the first and third stay. An empty
        // list has just become two slots of WindowMat.
        mats[1] = WindowMat;
        r->SetSharedMaterials(std::move(mats));
      }
    }
  }
  if (BackgroundMat)
    if (SceneObject* bg = stage.Background.Get()) SetBackground(*bg, BackgroundMat);
  RenderSettings::SetSkybox(SkyboxMat);
}

void StageColorSchemes::Register(StageColorScheme scheme) {
  std::string key = scheme.name;
  // A name registered again overwrites the earlier scheme in place, so pointers from Find stay
  // valid and see the new one.
  Schemes()[key] = std::move(scheme);
}

// The pointer leads into the map and dangles after Clear.
const StageColorScheme* StageColorSchemes::Find(const std::string& name) {
  auto it = Schemes().find(name);
  return it == Schemes().end() ? nullptr : &it->second;
}

std::vector<std::string> StageColorSchemes::Names() {
  std::vector<std::string> out;
  for (const auto& [name, scheme] : Schemes()) out.push_back(name);
  return out;
}

void StageColorSchemes::Clear() { Schemes().clear(); }

void StageColorSchemes::ApplyTo(Stage& stage, const std::string& name) {
  if (const StageColorScheme* scheme = Find(name)) {
    scheme->Apply(stage);
    return;
  }
  static std::set<std::string> reported;
  // The insert succeeds only for a name not yet reported, which limits the warning to once.
  if (reported.insert(name).second)
    Log::Warn("colour scheme \"", name, "\" is not known; the stage keeps its colours");
}
