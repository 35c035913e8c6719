/*
 * Turns the colour scheme list of a content file into materials and landing-dust templates that
 * the rest of the game finds by scheme name. Loading runs in two passes: the first reads each
 * entry into a StageColorScheme and a dust colour held in local vectors, and the second hands them
 * to the StageColorSchemes and engine::Templates registries. A bad entry throws during the first
 * pass, before either registry is touched.
 */
#include "src/content/color_schemes.h"

#include <set>

#include "engine/platform/content.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"

#include "src/presentation/stage_color_scheme.h"

namespace content {

using engine::Color;
using engine::ContentNode;
using engine::Material;
using engine::ShaderKind;

namespace {

// A material is a colour, or {"colour": ..., "unlit": true} for one that glows.
std::shared_ptr<Material> ReadMaterial(const ContentNode& parent, const char* field,
                                       const std::string& scheme) {
  auto node = parent.Optional(field);
  // An absent field is no error: the caller gets a null material, so a scheme without "window"
  // keeps a null WindowMat.
  if (!node) return nullptr;
  std::string name = scheme + " " + field;
  if (node->Optional("colour")) {
    const bool unlit = node->Optional("unlit") && node->Child("unlit").AsBool();
    return Material::Create(name, node->Colour("colour"),
                            unlit ? ShaderKind::Unlit : ShaderKind::Lit);
  }
  return Material::Create(name, parent.Colour(field));
}

void RegisterDustPoof(const std::string& scheme, Color colour) {
  // The colour is captured by value because the builder outlives this call and cannot refer to its
  // parameter.
  engine::Templates::Register(DustPoofTemplateName(scheme), [colour](engine::SceneObject& root) {
    engine::SceneObject* o = engine::CreateObject("Dust", &root);
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = false;
    ps->main.duration = 0.3f;
    ps->main.startLifetime = engine::MinMax(0.3f, 0.6f);
    ps->main.startSpeed = engine::MinMax(1.2f, 2.8f);
    ps->main.startSize = engine::MinMax(0.14f, 0.32f);
    ps->main.startColor = colour;
    // With no steady rate, the single burst of 16 at time 0 is the whole effect.
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {engine::ParticleBurst{.time = 0, .count = 16}};
    ps->shape.shape = engine::ParticleShape::Sphere;
    ps->shape.radius = 0.35f;
    ps->colorOverLifetime.enabled = true;
  });
}

}  // namespace

std::string DustPoofTemplateName(const std::string& scheme) { return "DustPoof " + scheme; }

std::vector<std::string> LoadColorSchemes(const std::filesystem::path& fileIn) {
  std::filesystem::path file =
      fileIn.empty() ? engine::Content::File("color_schemes.json") : fileIn;
  engine::ContentDocument doc = engine::ContentDocument::Load(file);
  std::vector<std::string> names;
  std::set<std::string> seen;
  std::vector<StageColorScheme> schemes;
  std::vector<Color> dust;
  for (const ContentNode& n : doc.Root().Array("schemes")) {
    StageColorScheme s;
    s.name = n.String("name");
    if (s.name.empty()) n.Fail("name", "a colour scheme needs a name");
    // insert().second is false when the name is already in the set; two schemes of one name would
    // also claim the same dust template name.
    if (!seen.insert(s.name).second)
      n.Fail("name", "the colour scheme \"" + s.name + "\" is given twice");
    s.WallstripesMat = Material::Create(s.name + " wallstripes", n.Colour("wallstripes"));
    s.WallsMat = Material::Create(s.name + " walls", n.Colour("walls"));
    s.FloorMat = Material::Create(s.name + " floor", n.Colour("floor"));
    s.ElevatorDoorsMat = Material::Create(s.name + " elevatorDoors", n.Colour("elevatorDoors"));
    s.ElevatorFramesMat = Material::Create(s.name + " elevatorFrames", n.Colour("elevatorFrames"));
    s.BalksMat = Material::Create(s.name + " balks", n.Colour("balks"));
    s.BackgroundMat = Material::Create(s.name + " background", n.Colour("background"));
    const ContentNode sky = n.Child("sky");
    s.SkyboxMat = Material::CreateSky(s.name + " sky", sky.Colour("top"), sky.Colour("horizon"),
                                      sky.Colour("bottom"));
    s.WindowMat = ReadMaterial(n, "window", s.name);
    // Grows in step with schemes, one entry per pass, so dust[i] belongs to schemes[i] below.
    dust.push_back(n.Colour("dust"));
    // The name is copied out before the move on the next line empties s.
    names.push_back(s.name);
    schemes.push_back(std::move(s));
  }
  if (schemes.empty()) doc.Root().Fail("schemes", "the game needs at least one colour scheme");
  // Everything is read before anything is registered: a fault leaves no half-loaded set.
  for (size_t i = 0; i < schemes.size(); ++i) {
    // The dust goes first because registering the scheme moves it away, name included.
    RegisterDustPoof(schemes[i].name, dust[i]);
    StageColorSchemes::Register(std::move(schemes[i]));
  }
  return names;
}

}  // namespace content
