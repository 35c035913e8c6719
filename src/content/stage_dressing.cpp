/*
 * Decorates a room with two stripes along the back wall, up to four windows with four stars each,
 * and a sheet of smoke over the background. The decorations are thin boxes made by Panel. Stripes
 * and windows are recorded in the Stage's lists and the stars in a StarTwinkle component. The
 * Stage's Background has to be set beforehand, because the smoke hangs from it and is left out
 * without it.
 */
#include "src/content/stage_dressing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/game/base_level.h"
#include "src/presentation/stage_color_scheme.h"
#include "src/presentation/star_twinkle.h"
#include "src/stage/stage.h"

namespace content {

using engine::Color;
using engine::SceneObject;
using engine::Vec3;

namespace {

// Adds a renderer but no collider, so a panel takes no part in collisions. The material is shared,
// not copied: a change to the frame material shows on every window frame of the room.
engine::MeshRenderer* Panel(SceneObject& parent, const std::string& name, Vec3 centre, Vec3 size,
                            std::shared_ptr<engine::Material> mat) {
  SceneObject* o = engine::CreateObject(name, &parent);
  o->transform().SetLocalPosition(centre);
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->mesh = engine::Mesh::Box(size);
  r->SetSharedMaterial(std::move(mat));
  return r;
}

}  // namespace

void DressStage(SceneObject& root, Stage& stage, const StageDef& def) {
  // The back wall's face lies at z = back, which is 3 for a depth of 6. Frames are centred at
  // 2.97, glass at 2.93 and stars at 2.89, so the layers do not share a plane.
  const float w = def.size.x, h = def.size.y, back = def.depth / 2;
  SceneObject& dress = *engine::CreateObject("Dressing", &root);

  auto stripe = engine::Material::Create("Wallstripe", Color::FromHex(0x4a4f5e));
  stage.Wallstripes.push_back(
      &Panel(dress, "WallstripeLow", {0, 1.1f, back - 0.03f}, {w, 0.22f, 0.04f}, stripe)
           ->gameObject());
  stage.Wallstripes.push_back(
      &Panel(dress, "WallstripeHigh", {0, h - 0.9f, back - 0.03f}, {w, 0.16f, 0.04f}, stripe)
           ->gameObject());

  // Windows between the two elevators, with stars beyond them.
  const float from = def.start.x + 3.4f, to = def.end.x - 3.8f;
  // One window for each full 5.5 units of the gap. The default elevators at -9 and 9 give a gap
  // from -5.6 to 5.2, so 10.8 / 5.5 is cut to 1. A gap below zero is clamped to no windows, and 22
  // units or more give 4.
  const int count = std::clamp(static_cast<int>((to - from) / 5.5f), 0, 4);
  auto frame = engine::Material::Create("WindowFrame", Color::FromHex(0x1c1e26));
  auto glass = engine::Material::Create("WindowGlass", Color::FromHex(0x2a3550));
  auto starMat =
      engine::Material::Create("Star", Color::FromHex(0xfff6d8, 0.9f), engine::ShaderKind::Unlit);
  SceneObject* stars = engine::CreateObject(BaseLevel::StarBlinkName, &root);
  auto* twinkle = stars->AddComponent<StarTwinkle>();
  // The stars of a room are always in the same places, and take nothing from the game's
  // random numbers.
  std::mt19937 random(static_cast<uint32_t>(std::hash<std::string>{}(def.name)));
  // Captures the generator by reference so that each draw moves it on. Adding or reordering draws
  // shifts the stars placed after them.
  auto range = [&random](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  const float wy = std::max(3.2f, h * 0.58f);
  for (int i = 0; i < count; ++i) {
    // A lone window goes in the middle, which also avoids dividing by count - 1 = 0. With more,
    // the first sits on from and the last on to.
    const float x =
        count == 1 ? (from + to) / 2
                   : from + (to - from) * static_cast<float>(i) / static_cast<float>(count - 1);
    const std::string n = std::to_string(i);
    Panel(dress, "WindowFrame" + n, {x, wy, back - 0.03f}, {2.5f, 2.9f, 0.04f}, frame);
    auto* win = Panel(dress, "Window" + n, {x, wy, back - 0.07f}, {2.2f, 2.6f, 0.04f}, glass);
    win->SetSharedMaterials({glass, glass});
    stage.Windows.push_back(&win->gameObject());
    for (int s = 0; s < 4; ++s) {
      Vec3 at{x + range(-0.9f, 0.9f), wy + range(-1.0f, 1.1f), back - 0.11f};
      twinkle->stars.push_back(Panel(*stars, "Star" + n + "_" + std::to_string(s), at,
                                     Vec3(range(0.05f, 0.1f)), starMat));
    }
  }

  // Soft smoke drifting along the bottom of the back wall.
  if (SceneObject* bg = stage.Background.Get()) {
    // The position is relative to Background, whose centre is at half the room's height. Its y of
    // -h/2 + 1.3 therefore means 1.3 above the floor, and the 2.6 tall sheet covers 0 to 2.6.
    auto smoke =
        engine::Material::Create(StageColorScheme::SmokeWhiteSoft, Color::FromHex(0xffffff, 0.08f),
                                 engine::ShaderKind::Unlit);
    Panel(*bg, StageColorScheme::SmokeWhiteSoft, {0, -h / 2 + 1.3f, -0.12f}, {w, 2.6f, 0.02f},
          smoke);
  }
}

}  // namespace content
