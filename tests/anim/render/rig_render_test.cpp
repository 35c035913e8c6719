/*
 * Poses characters without an animator, renders them offscreen in a grid and judges the result by
 * counting or comparing pixels. A sheet owns the world and a camera placed so that the grid fills
 * the picture, and the same cell origin is used to place a figure and later to find it in the
 * image. One test writes the key poses to image files and checks that each figure is drawn; the
 * other checks fading, outlining and a change of look. Both skip when there is no render device.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/clips.h"
#include "engine/anim/rig.h"
#include "engine/anim/rig_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

// The camera clears to this colour and Ink compares pixels against it, so both have to use the
// same constant.
const Color kBackground = Color::FromHex(0xe9e4d8);

// Clip names are looked up and the result is dereferenced unchecked, so each has to name an
// existing clip. The phase runs from 0 at the start of the clip to 1 at its end. The look is a
// factory function, called once for each figure.
struct Cell {
  const char* clip;
  float phase;
  std::shared_ptr<CharacterLook> (*look)();
  const char* base = nullptr;  // an upper-body clip is shown over this one
};

struct Sheet {
  // Declared first, so the world is up before the constructor body asks it for the render module
  // and creates objects in it.
  TestWorld tw;
  RenderModule* rm = nullptr;
  int cols, rows;
  float cellW = 2.3f, cellH = 2.4f;

  Sheet(int c, int r, int width, int height)
      : tw({.physics = false, .render = true, .renderWidth = width, .renderHeight = height}),
        cols(c),
        rows(r) {
    rm = tw.runtime().GetModule<RenderModule>();
    rm->SetCaptureFrames(true);
    auto* o = CreateObject("Main Camera");
    o->SetTag("MainCamera");
    float h = rows * cellH;
    // With a vertical view of 30 degrees, half the grid's height spans 15 degrees, which gives the
    // distance. Three rows are 7.2 high, so the camera stands 3.6 / tan(15), about 13.4, in front
    // of the figures.
    float dist = h * 0.5f / std::tan(15 * kDeg2Rad);
    o->transform().SetPosition({0, 0, -dist});
    auto* cam = o->AddComponent<Camera>();
    cam->fieldOfView = 30;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = kBackground;
  }
  // Feet of the figure in a cell.
  Vec3 Origin(int i) const {
    // Cells run left to right and then down, with the grid centred on the camera axis. In a sheet
    // of 4 by 3, cell 5 is column 1, row 1: x = (1 - 1.5) * 2.3 = -1.15 and y = 0 - 0.864. Putting
    // the feet 0.36 of a cell below its centre leaves about 2.06 above them for the body.
    int cx = i % cols, cy = i / cols;
    return {(cx - (cols - 1) * 0.5f) * cellW, ((rows - 1) * 0.5f - cy) * cellH - cellH * 0.36f, 0};
  }
};

// A figure facing right, frozen in a clip's pose, with a plain weapon in its hand.
RigRenderer* Figure(const Cell& c, Vec3 at, bool sword) {
  SceneObject* root = CreateObject(std::string("figure ") + c.clip);
  root->transform().SetPosition(at);
  root->transform().SetEulerAngles({0, 90, 0});
  auto* rig = root->AddComponent<Rig>();
  rig->Build(c.look());
  auto* r = root->AddComponent<RigRenderer>();
  // The layers go on in this order: rest pose, base clip, then the clip itself. A bone that the
  // upper-body clip leaves alone keeps its value from the base, or from the rest pose if there is
  // none.
  Pose pose = rig->restPose();
  if (c.base) Clips::Find(c.base)->SamplePhase(0, pose);
  Clips::Find(c.clip)->SamplePhase(c.phase, pose);
  rig->ApplyPose(pose);
  // The weapon is a child of the hand slot's bone object, so it follows the pose applied above.
  SceneObject* weapon = CreateObject("weapon", rig->boneObject(Bone::WeaponSlot));
  if (sword) {
    // The blade is 0.8 long and shifted by 0.42, so it starts just in front of the slot instead of
    // running back through the hand.
    weapon->transform().SetLocalPosition({0, 0, 0.42f});
    weapon->AddComponent<MeshRenderer>(Mesh::Box({0.03f, 0.07f, 0.8f}),
                                       Material::Create("blade", Color::FromHex(0xd0d4dc)));
  } else {
    weapon->transform().SetLocalPosition({0, -0.02f, 0.18f});
    weapon->transform().SetLocalEulerAngles({-80, 0, 0});
    weapon->AddComponent<MeshRenderer>(Mesh::Box({0.07f, 0.12f, 0.62f}),
                                       Material::Create("gun", Color::FromHex(0x2a2a2a)));
  }
  auto* ground = CreateObject("ground");
  // The slab is 0.1 thick and centred 0.05 below the feet, so its top is level with them. In depth
  // it reaches from the figure's plane to 0.6 behind it, away from the camera.
  ground->transform().SetPosition(at + Vec3(0, -0.05f, 0.3f));
  ground->AddComponent<MeshRenderer>(Mesh::Box({1.9f, 0.1f, 0.6f}),
                                     Material::Create("floor", Color::FromHex(0x8a8378)));
  return r;
}

// Pixels of a cell that are not background.
int Ink(const Image& img, const Camera& cam, Vec3 lo, Vec3 hi) {
  // The two corners are sorted per axis, so the loops work whichever way the screen axes run. The
  // box includes its lower edge and leaves out the upper one.
  Vec3 a = cam.WorldToScreenPoint(lo), b = cam.WorldToScreenPoint(hi);
  int n = 0;
  for (int y = static_cast<int>(std::min(a.y, b.y)); y < static_cast<int>(std::max(a.y, b.y)); ++y)
    for (int x = static_cast<int>(std::min(a.x, b.x)); x < static_cast<int>(std::max(a.x, b.x));
         ++x) {
      Color c = img.At(x, y);
      // The differences of the three channels are added up, and a sum of up to 0.1 still counts as
      // background, which absorbs small rounding in the rendered colour.
      if (std::fabs(c.r - kBackground.r) + std::fabs(c.g - kBackground.g) +
              std::fabs(c.b - kBackground.b) >
          0.1f)
        ++n;
    }
  return n;
}

std::filesystem::path OutDir() {
  // Without the variable the sheets go to the system's temporary directory, so the test also runs
  // outside the build.
  const char* d = std::getenv("DR_BINARY_DIR");
  return d ? std::filesystem::path(d) : std::filesystem::temp_directory_path();
}

}  // namespace

// The key poses of every clip, drawn as the game draws its characters; the sheets are
// written next to the build for a look (and for the README).
TEST(RigRender, KeyPoseSheets) {
  struct SheetDef {
    const char* file;
    int cols, rows;
    std::vector<Cell> cells;
    bool sword;
  };
  const std::vector<SheetDef> sheets = {
      {"anim_keyposes_ninja.png",
       4,
       3,
       {{"Idle", 0.25f, Looks::HeroNinja},
        {"Run", 0, Looks::HeroNinja},
        {"Run", 0.25f, Looks::HeroNinja},
        {"JumpStart", 0, Looks::HeroNinja},
        {"JumpStart", 0.55f, Looks::HeroNinja},
        {"Fly", 0, Looks::HeroNinja},
        {"Somersault", 0.3f, Looks::HeroNinja},
        {"Somersault", 0.62f, Looks::HeroNinja},
        {"Landing", 0.35f, Looks::HeroNinja},
        {"WallLanding", 1, Looks::HeroNinja},
        {"Slide", 0, Looks::HeroNinja},
        {"Attack", 0.3f, Looks::HeroNinja, "Idle"}},
       true},
      {"anim_keyposes_enemies.png",
       3,
       2,
       {{"EnemyAim", 0, Looks::Soldier},
        {"EnemyIdle", 0, Looks::ArmouredSoldier},
        {"EnemyRun", 0, Looks::Robot},
        {"GetUpBack", 0.3f, Looks::Soldier},
        {"GetUpFront", 0.62f, Looks::ArmouredSoldier},
        {"Hover", 0.25f, Looks::FlyingSoldier}},
       false},
  };
  for (const SheetDef& def : sheets) {
    // Each sheet gets a world of its own that ends with the loop pass, so figures of one sheet
    // cannot show up in the next. At 300 by 310 pixels a cell of 2.3 by 2.4 units just fits.
    Sheet sheet(def.cols, def.rows, def.cols * 300, def.rows * 310);
    if (!sheet.rm->hasDevice()) GTEST_SKIP() << "no offscreen GL";
    for (size_t i = 0; i < def.cells.size(); ++i)
      Figure(def.cells[i], sheet.Origin(static_cast<int>(i)), def.sword);
    ASSERT_TRUE(sheet.rm->Screenshot(OutDir() / def.file));
    Image img = sheet.rm->CaptureLastFrame();
    Camera* cam = Camera::main();
    for (size_t i = 0; i < def.cells.size(); ++i) {
      Vec3 o = sheet.Origin(static_cast<int>(i));
      // The box starts 0.1 above the feet, over the slab's front edge, and ends at 1.9, so it
      // stays within the figure's own cell.
      int ink = Ink(img, *cam, o + Vec3(-1.0f, 0.1f, 0), o + Vec3(1.0f, 1.9f, 0));
      EXPECT_GT(ink, 2500) << def.file << ": " << def.cells[i].clip << " is not drawn";
    }
  }
}

TEST(RigRender, FadeOutlineAndSkinSwapReachTheScreen) {
  Sheet sheet(3, 1, 600, 200);
  if (!sheet.rm->hasDevice()) GTEST_SKIP() << "no offscreen GL";
  Cell idle{"Idle", 0, Looks::HeroNinja};
  RigRenderer* plain = Figure(idle, sheet.Origin(0), true);
  RigRenderer* faded = Figure(idle, sheet.Origin(1), true);
  RigRenderer* outlined = Figure(idle, sheet.Origin(2), true);
  // The values are set on one figure's material each, and the first figure stays as it is to give
  // the reference count from the same frame.
  faded->material()->SetFloat("_Fade", 0);
  outlined->material()->SetFloat("_Outline", 0.03f);
  sheet.tw.Step();
  Image img = sheet.rm->CaptureLastFrame();
  Camera* cam = Camera::main();
  auto ink = [&](int i) {
    Vec3 o = sheet.Origin(i);
    return Ink(img, *cam, o + Vec3(-1.0f, 0.1f, 0), o + Vec3(1.0f, 1.9f, 0));
  };
  int base = ink(0);
  EXPECT_GT(base, 500);
  // The weapon and the slab have renderers and materials of their own, so some ink may remain.
  // With a base of 1000 pixels, the faded cell has to stay below 200 and the outlined one has to
  // exceed 1050.
  EXPECT_LT(ink(1), base / 5) << "a figure at _Fade 0 is gone (its own material instance only)";
  EXPECT_GT(ink(2), base + base / 20) << "an outline widens the figure";

  // A skin swap recolours the figure: the chest turns from the hero's suit colour.
  Rig* rig = plain->rig();
  Vec3 chest = rig->bone(Bone::Spine2IK)->TransformPoint({0, 0.1f, -0.12f});
  // The pixel is worked out once and used for both images, as neither the camera nor the pose
  // changes in between.
  Vec3 px = cam->WorldToScreenPoint(chest);
  Color before = img.At(static_cast<int>(px.x), static_cast<int>(px.y));
  rig->SetLook(Looks::EnemyNinja());
  // The new look only shows in a newly drawn frame, so a step has to come between the swap and the
  // second capture.
  sheet.tw.Step();
  Color after = sheet.rm->CaptureLastFrame().At(static_cast<int>(px.x), static_cast<int>(px.y));
  EXPECT_GT(after.r + after.g + after.b, before.r + before.g + before.b + 0.6f)
      << "the pale suit of the other look";
}
