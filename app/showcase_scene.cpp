/*
 * Builds the showcase room in code: sky and fog first, then the camera, the solid shapes, a laser
 * line and a dust emitter. Solid places each mesh and hands back its renderer, through which the
 * ninja's object gets its Hover component. After that only Hover and the particle system move
 * anything, Hover working from the position the builder gave the ninja.
 */
#include "showcase_scene.h"

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

MeshRenderer* Solid(const char* name, std::shared_ptr<Mesh> mesh, Vec3 pos,
                    std::shared_ptr<Material> mat, Vec3 scale = Vec3(1)) {
  auto* o = CreateObject(name);
  o->transform().SetPosition(pos);
  o->transform().SetLocalScale(scale);
  return o->AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
}

// Bobs the stand-in ninja so a running window visibly moves.
struct Hover : Component {
  // Captured once in Start and never changed, so each frame's offset is absolute and no drift
  // builds up. The position must be set before Start runs.
  Vec3 base{0};
  void Start() override { base = transform().position(); }
  // Sways 2 units either way and bounces up to 1.5; fabs keeps the height at or above base. A sway
  // takes about 9 s (2π / 0.7) and a bounce about 2.2 s (π / 1.4), so four bounces fit one sway.
  void Update() override {
    float t = static_cast<float>(Time::time());
    transform().SetPosition(
        base + Vec3(std::sin(t * 0.7f) * 2.0f, std::fabs(std::sin(t * 1.4f)) * 1.5f, 0));
  }
};

}  // namespace

void BuildShowcaseScene(Scene&) {
  RenderSettings::SetSkybox(Material::CreateSky(
      "Dusk", Color::FromHex(0x1B2A4A), Color::FromHex(0xE8A26A), Color::FromHex(0x2B2233)));
  RenderSettings::SetFog(true);
  RenderSettings::SetFogColor(Color::FromHex(0x3A3046));
  RenderSettings::SetFogDistances(8, 60);

  auto* camObj = CreateObject("Main Camera");
  camObj->SetTag("MainCamera");
  camObj->transform().SetPosition({0, 3, -14});
  auto* cam = camObj->AddComponent<Camera>();
  cam->fieldOfView = 50;

  auto wall = Material::Create("Walls", Color::FromHex(0x6B5B73));
  auto floor = Material::Create("Floor", Color::FromHex(0x8A6E5A));
  auto crate = Material::Create("Chest", Color::FromHex(0xC08A3E));
  auto ninja = Material::Create("Ninja", Color::FromHex(0x24232B));
  ninja->SetFloat("_Outline", 0.04f);
  ninja->SetColor("_OutlineColor", Color::FromHex(0xF2E9DC));

  // With a unit box, a height of 4 centred at -2 puts the top at y = 0, the level the chests and
  // the ninja stand on.
  Solid("Floor", Mesh::Box(), {0, -2, 0}, floor, {24, 4, 6});
  Solid("Ceiling", Mesh::Box(), {0, 8.5f, 0}, wall, {24, 1, 6});
  Solid("Back wall", Mesh::Box(), {0, 4, 3.5f}, wall, {24, 9, 1});
  Solid("Left wall", Mesh::Box(), {-11.5f, 4, 0}, wall, {1, 9, 6});
  Solid("Right wall", Mesh::Box(), {11.5f, 4, 0}, wall, {1, 9, 6});
  // The back wall's front face is at z = 3.5 - 0.5 = 3, so 2.95 keeps the quad just in front of it
  // and the two don't flicker.
  Solid("Window", Mesh::Quad(), {4, 5, 2.95f},
        Material::Create("Window", Color::FromHex(0xF4C98A), ShaderKind::Unlit), {5, 2.5f, 1});
  for (int i = 0; i < 4; ++i)
    Solid("Chest", Mesh::Box(), {-7.0f + static_cast<float>(i) * 1.2f, 0.5f, 0}, crate);
  Solid("Balk", Mesh::Cylinder(), {7, 4, 1}, wall, {0.6f, 2, 0.6f});

  auto* hero = Solid("Ninja", Mesh::Capsule(0.35f, 1.6f), {0, 0.8f, 0}, ninja);
  hero->gameObject().AddComponent<Hover>();

  auto* laser = CreateObject("Laser")->AddComponent<LineRenderer>();
  laser->SetPositions({{9, 6, 0}, {3, 1, 0}});
  laser->SetWidth(0.06f);
  laser->SetColor(Color::FromHex(0xFF3355));

  auto* dustObj = CreateObject("Dust");
  dustObj->transform().SetPosition({0, 0.05f, 0});
  // Turns the object's +Z axis to point up.
  dustObj->transform().SetEulerAngles({-90, 0, 0});
  auto* dust = dustObj->AddComponent<ParticleSystem>();
  dust->main.loop = true;
  dust->main.startLifetime = {0.6f, 1.2f};
  dust->main.startSpeed = {0.5f, 1.5f};
  dust->main.startSize = {0.15f, 0.35f};
  dust->main.startColor = Color::FromHex(0xE8D8C0, 0.7f);
  dust->main.gravityModifier = -0.05f;
  dust->shape.angle = 60;
  // With lifetimes of 0.6 to 1.2 s, 40 a second keeps roughly 24 to 48 particles alive.
  dust->emission.rateOverTime = 40;
  dust->colorOverLifetime.enabled = true;
  dust->sizeOverLifetime = {.enabled = true, .start = 0.6f, .end = 1.4f};
}
