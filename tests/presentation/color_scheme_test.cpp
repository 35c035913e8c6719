/*
 * Checks how a colour scheme repaints a stage, how schemes are found by name, and whether the
 * shipped ones are complete, legible and strictly validated. SchemeStage gives its renderers
 * materials of their own and MakeScheme supplies new ones, so comparing material pointers shows
 * what Apply replaced. The scheme registry and RenderSettings are static state shared between
 * tests: the registry is cleared before schemes are registered or loaded, and the sky is reset
 * after a scheme is applied. The content tests load schemes from data and then look them up in
 * that registry.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/content.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/content/color_schemes.h"
#include "src/game/level_context.h"
#include "src/player/rig_dressing.h"
#include "src/presentation/stage_color_scheme.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"

using namespace engine;

namespace {

// A stage with one renderer per group, a window with its frame and glass slots, and a
// background holding a plain panel and the soft smoke.
struct SchemeStage {
  // The constructor creates scene objects, so a TestWorld must exist before this struct.
  Stage* stage = nullptr;
  // The order is that of `lists` in the constructor and of `expected` in the first test; index i
  // pairs them, so all three must change together.
  std::vector<Renderer*> groups;  // walls, floor, doors, frames, balks, stripes
  Renderer* window = nullptr;
  Renderer* background = nullptr;
  Renderer* panel = nullptr;
  Renderer* smoke = nullptr;
  // Kept so that the tests can recognise by pointer the slots that Apply must not touch.
  std::shared_ptr<Material> frame = Material::Create("frame"), glass = Material::Create("glass");
  std::shared_ptr<Material> smokeMat = Material::Create("smoke");

  SchemeStage() {
    Construction c;
    SceneObject* root = CreateObject("Location 1(Clone)");
    stage = root->AddComponent<Stage>();
    // Makes a box with its own material, under the stage's root unless another parent is given.
    auto part = [&](const char* name, SceneObject* parent = nullptr) {
      SceneObject* o = CreateObject(name, parent ? parent : root);
      auto* r = o->AddComponent<MeshRenderer>(Mesh::Box(Vec3(1)),
                                              Material::Create(std::string(name) + " own"));
      return r;
    };
    Stage::Parts* lists[] = {&stage->Walls,          &stage->Floor, &stage->ElevatorDoors,
                             &stage->ElevatorFrames, &stage->Balks, &stage->Wallstripes};
    for (Stage::Parts* list : lists) {
      Renderer* r = part("part");
      list->push_back(&r->gameObject());
      groups.push_back(r);
    }
    stage->Walls.push_back(nullptr);  // an empty entry is skipped
    window = part("Window");
    // Slot 0 is the frame and slot 1 the glass; a scheme replaces only slot 1.
    window->SetSharedMaterials({frame, glass});
    stage->Windows.push_back(&window->gameObject());
    background = part("Background");
    stage->Background = &background->gameObject();
    panel = part("Panel", &background->gameObject());
    // The smoke lies two levels below the background, under the panel, so recolouring has to go
    // through the whole hierarchy and still leave this one object out. Its object name marks it;
    // its material is merely called "smoke".
    smoke = part(StageColorScheme::SmokeWhiteSoft, &panel->gameObject());
    smoke->SetSharedMaterial(smokeMat);
  }
};

// WindowMat stays null without `withWindow`, which tells Apply to leave the windows alone. Each
// call creates new materials, so two schemes made here never compare equal.
StageColorScheme MakeScheme(bool withWindow) {
  StageColorScheme s;
  s.name = "TestScheme";
  s.WallsMat = Material::Create("walls");
  s.FloorMat = Material::Create("floor");
  s.ElevatorDoorsMat = Material::Create("doors");
  s.ElevatorFramesMat = Material::Create("frames");
  s.BalksMat = Material::Create("balks");
  s.WallstripesMat = Material::Create("stripes");
  s.BackgroundMat = Material::Create("background");
  s.SkyboxMat = Material::CreateSky("sky", Color{0, 0, 1, 1}, Color{1, 0, 0, 1}, Color{0, 0, 0, 1});
  if (withWindow) s.WindowMat = Material::Create("window");
  return s;
}

TEST(StageColorScheme, RecoloursEveryGroupTheBackgroundButItsSmokeTheWindowsAndTheSky) {
  TestWorld tw;
  SchemeStage st;
  const StageColorScheme scheme = MakeScheme(true);
  scheme.Apply(*st.stage);
  const std::shared_ptr<Material> expected[] = {scheme.WallsMat,         scheme.FloorMat,
                                                scheme.ElevatorDoorsMat, scheme.ElevatorFramesMat,
                                                scheme.BalksMat,         scheme.WallstripesMat};
  for (size_t i = 0; i < st.groups.size(); ++i)
    EXPECT_EQ(st.groups[i]->drawMaterial(0), expected[i].get()) << i;
  EXPECT_EQ(st.background->drawMaterial(0), scheme.BackgroundMat.get());
  EXPECT_EQ(st.panel->drawMaterial(0), scheme.BackgroundMat.get());
  EXPECT_EQ(st.smoke->drawMaterial(0), st.smokeMat.get()) << "the soft smoke keeps its own look";
  // Stops the test when the slot count is wrong, because slot 1 is read below.
  ASSERT_EQ(st.window->materialCount(), 2);
  EXPECT_EQ(st.window->drawMaterial(0), st.frame.get()) << "the window keeps its frame";
  EXPECT_EQ(st.window->drawMaterial(1), scheme.WindowMat.get());
  EXPECT_EQ(RenderSettings::skybox(), scheme.SkyboxMat);

  // Twice is the same as once.
  std::vector<const Material*> once;
  for (Renderer* r : st.groups) once.push_back(r->drawMaterial(0));
  // This pass meets a stage that already wears the scheme. It would show up a window slot added
  // instead of replaced, or smoke no longer recognised.
  scheme.Apply(*st.stage);
  for (size_t i = 0; i < st.groups.size(); ++i) EXPECT_EQ(st.groups[i]->drawMaterial(0), once[i]);
  EXPECT_EQ(st.window->materialCount(), 2);
  EXPECT_EQ(st.window->drawMaterial(1), scheme.WindowMat.get());
  EXPECT_EQ(st.smoke->drawMaterial(0), st.smokeMat.get());
  // Apply replaced the global skybox; the reset keeps it from carrying over into later tests.
  RenderSettings::Reset();
}

TEST(StageColorScheme, WithoutAWindowMaterialTheWindowsAreLeftAlone) {
  TestWorld tw;
  SchemeStage st;
  MakeScheme(false).Apply(*st.stage);
  ASSERT_EQ(st.window->materialCount(), 2);
  EXPECT_EQ(st.window->drawMaterial(0), st.frame.get());
  EXPECT_EQ(st.window->drawMaterial(1), st.glass.get());
  RenderSettings::Reset();
}

// The level controller names the scheme; an unknown name leaves the stage as authored.
TEST(StageColorScheme, TheLevelsHookFindsSchemesByName) {
  TestWorld tw;
  StageColorSchemes::Clear();
  StageColorSchemes::Register(MakeScheme(true));
  SchemeStage st;
  // Taken before any scheme is applied, as the material an unknown name has to leave in place.
  const Material* authored = st.groups[0]->drawMaterial(0);
  StageColorSchemes::ApplyTo(*st.stage, "NoSuchScheme");
  EXPECT_EQ(st.groups[0]->drawMaterial(0), authored);
  StageColorSchemes::ApplyTo(*st.stage, "TestScheme");
  // The expected material is fetched from the registry, since another MakeScheme call would return
  // different pointers.
  EXPECT_EQ(st.groups[0]->drawMaterial(0), StageColorSchemes::Find("TestScheme")->WallsMat.get());
  StageColorSchemes::Clear();
  RenderSettings::Reset();
}

TEST(ColorSchemeContent, ShippedSchemesIncludeJapan3AndEachHasItsDust) {
  TestWorld tw;
  StageColorSchemes::Clear();
  // Loading registers the schemes and returns their names, so each name must resolve through Find
  // below.
  const std::vector<std::string> names = content::LoadColorSchemes();
  EXPECT_GE(names.size(), 3u);
  EXPECT_NE(std::find(names.begin(), names.end(), StageColorScheme::Japan3), names.end());
  for (const std::string& n : names) {
    const StageColorScheme* s = StageColorSchemes::Find(n);
    ASSERT_NE(s, nullptr) << n;
    EXPECT_TRUE(s->WallsMat && s->FloorMat && s->BackgroundMat && s->SkyboxMat) << n;
    EXPECT_EQ(s->SkyboxMat->shader, ShaderKind::Sky) << n;
    // The dust template's name is derived from the scheme's, so a scheme without its template
    // would be found only when the dust is needed.
    EXPECT_TRUE(Templates::Has(content::DustPoofTemplateName(n))) << n;
  }
  StageColorSchemes::Clear();
}

// The ninja is dressed dark; its light rim must stand out from every surface a room of any
// shipped scheme puts behind it (contrast ratio of relative luminances, 3:1 at least).
TEST(ColorSchemeContent, TheHerosRimStandsOutFromEveryRoomSurfaceOfEveryScheme) {
  TestWorld tw;
  StageColorSchemes::Clear();
  // Turns each sRGB channel into linear light and weights the three by how bright they look. The
  // weights add up to 1: a grey of 0.5 gives about 0.214, not 0.5.
  auto luminance = [](const Color& c) {
    auto lin = [](float v) {
      return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
  };
  const float rim = luminance(kHeroOutline.colour);
  // A rim of zero width could pass every contrast check below and still be invisible.
  ASSERT_GT(kHeroOutline.width, 0);
  for (const std::string& n : content::LoadColorSchemes()) {
    const StageColorScheme* s = StageColorSchemes::Find(n);
    ASSERT_NE(s, nullptr) << n;
    for (const auto& [what, mat] :
         {std::pair{"walls", s->WallsMat}, std::pair{"wall stripes", s->WallstripesMat},
          std::pair{"floor", s->FloorMat}, std::pair{"balks", s->BalksMat},
          std::pair{"background", s->BackgroundMat}}) {
      ASSERT_TRUE(mat) << n << " " << what;
      const float surface = luminance(mat->color());
      // The lighter of the two goes on top, so the order does not matter. A rim of 0.6 against a
      // surface of 0.1 gives 0.65 / 0.15 = 4.3 and passes; against 0.2 it gives 2.6 and fails.
      EXPECT_GE((std::max(rim, surface) + 0.05f) / (std::min(rim, surface) + 0.05f), 3.0f)
          << n << ": " << what;
    }
  }
  StageColorSchemes::Clear();
}

TEST(ColorSchemeContent, BadSchemesNameTheirFileAndPathAndRegisterNothing) {
  TestWorld tw;
  // All fields of a valid scheme except its name, without the outer braces; the cases add those.
  const std::string good =
      R"("wallstripes":"#111111","walls":"#222222","floor":"#333333","elevatorDoors":"#444444",)"
      R"("elevatorFrames":"#555555","balks":"#666666","background":"#777777","dust":"#888888",)"
      R"("sky":{"top":"#000000","horizon":"#101010","bottom":"#202020"})";
  // Each expected text holds the JSON path of the fault. In the second case the missing
  // wallstripes must be reported ahead of the unreadable colour in walls.
  const struct {
    std::string json;
    std::string error;
  } broken[] = {
      {R"({"schemes":[{"name":"A",)" + good + R"(},{"name":"A",)" + good + "}]}",
       "$.schemes[1].name: the colour scheme \"A\" is given twice"},
      {R"({"schemes":[{"name":"A","walls":"blue"}]})", "$.schemes[0].wallstripes"},
      {R"({"schemes":[]})", "$.schemes: the game needs at least one colour scheme"},
  };
  const auto file = tw.dataDir() / "schemes.json";
  for (const auto& b : broken) {
    // Cleared for each case, so the check at the end of the loop sees only what this load
    // registered.
    StageColorSchemes::Clear();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream(file) << b.json;
    try {
      content::LoadColorSchemes(file);
      // Reached only if the load did not throw; it records the failure and lets the remaining
      // cases run.
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const ContentError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("schemes.json"), std::string::npos) << what;
      EXPECT_NE(what.find(b.error), std::string::npos) << what;
    }
    // In the first case the first scheme is valid by itself, so an empty registry shows that
    // nothing is registered before the whole file has passed.
    EXPECT_TRUE(StageColorSchemes::Names().empty());
  }
}

}  // namespace
