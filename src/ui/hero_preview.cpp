#include "src/ui/hero_preview.h"

#include <string_view>

#include "engine/anim/animator.h"
#include "engine/anim/character_controllers.h"
#include "engine/anim/character_look.h"
#include "engine/anim/rig.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "src/player/rig_dressing.h"
#include "src/skins/skin.h"
#include "src/skins/skin_repository.h"

namespace Skins {

using namespace engine;

namespace {
constexpr float kPreviewBladeTilt = 90;

int OutlineId() {
  static const int id = Material::PropertyToID("_Outline");
  return id;
}
}  // namespace

std::shared_ptr<CharacterLook> MakeHeroLook(const CharacterSkin& skin) {
  const HeroLook& hero = skin.look;
  auto look = Looks::Ninja({.suit = hero.suit,
                            .accent = hero.headband,
                            .skin = hero.skin,
                            .dark = hero.mask,
                            .eyes = Color::FromHex(0xffffff),
                            .metal = Color::FromHex(0xb0b8c0)},
                           skin.Name);
  // Taller or shorter figures scale every length; bulk thickens the torso and the limbs.
  RigProportions& b = look->body;
  for (float* len : {&b.ankle, &b.lowerLeg, &b.upperLeg, &b.spine, &b.chest, &b.neck, &b.upperArm, &b.lowerArm})
    *len *= hero.height;
  b.limb *= hero.bulk;
  b.shoulderWidth *= hero.bulk;
  b.hipWidth *= hero.bulk;
  for (RigPart& part : look->parts)
    if (part.bone != Bone::Head && part.bone != Bone::HeadEnd) {
      part.size.x *= hero.bulk;
      part.size.z *= hero.bulk;
    }
  return look;
}

void DressPreviewHero(Rig& rig, const CharacterSkin& skin, float outline) {
  rig.SetLook(MakeHeroLook(skin));
  for (MeshRenderer* r : rig.gameObject().GetComponentsInChildren<MeshRenderer>(true))
    if (r->gameObject().name() == kRigPartName) Destroy(&r->gameObject());
  for (MeshRenderer* part : DressRig(rig))
    if (Material* m = part->material()) m->SetFloat(OutlineId(), outline);
}

void PlaceWeaponInSlot(SceneObject& slot, const WeaponSkin& skin, float outline) {
  if (!slot.children().empty()) Destroy(slot.children().front().get());
  SceneObject* copy = skin.SkinTemplate.Instantiate(&slot);
  if (!copy) return;
  // The idle hand holds the blade towards the viewer; on show it is raised to stand clear.
  copy->transform().SetLocalRotation(Euler({kPreviewBladeTilt, 0, 0}));
  copy->SetLayerRecursively(slot.layer());
  for (MeshRenderer* r : copy->GetComponentsInChildren<MeshRenderer>(true)) {
    Material* m = r->material();
    if (!m) continue;
    std::string_view name = m->name;
    if (name.starts_with("mat_player") || name.starts_with("mat_weapon")) m->SetFloat(OutlineId(), outline);
  }
  for (const auto& child : copy->children())
    if (child->name() == "Glow")
      for (Renderer* r : child->GetComponentsInChildren<Renderer>(true)) r->sortingOrder = 15;
}

// Every weapon skin without a model of its own gets a blade drawn from its look.
void RegisterBladeTemplates(const SkinRepository& repo) {
  for (WeaponSkin* skin : repo.WeaponSkins()) {
    if (skin->SkinTemplate.valid()) continue;
    std::string name = "Weapon " + skin->Name;
    BladeLook look = skin->look;
    Templates::Register(name, [look](SceneObject& root) {
      SceneObject* blade = CreateObject("Blade", &root);
      blade->transform().SetLocalPosition({0, 0.45f * look.length, 0});
      auto* edge = blade->AddComponent<MeshRenderer>();
      edge->mesh = Mesh::Box({0.04f * look.width, 0.8f * look.length, 0.08f});
      edge->SetMaterial(Material::Create("mat_weapon_blade", look.blade));
      if (look.glow.a > 0) {
        // The halo of a glowing blade; the skin panels draw it over the interface.
        SceneObject* glow = CreateObject("Glow", &root);
        glow->transform().SetLocalPosition({0, 0.45f * look.length, 0});
        auto* halo = glow->AddComponent<MeshRenderer>();
        halo->mesh = Mesh::Box({0.12f * look.width, 0.88f * look.length, 0.1f});
        halo->SetMaterial(Material::Create("mat_weapon_glow", look.glow, ShaderKind::Additive));
      }
      SceneObject* hilt = CreateObject("Hilt", &root);
      auto* grip = hilt->AddComponent<MeshRenderer>();
      grip->mesh = Mesh::Box({0.06f, 0.18f, 0.1f});
      grip->SetMaterial(Material::Create("mat_weapon_hilt", look.hilt));
    });
    skin->SkinTemplate = {name};
  }
}

PreviewHero BuildPreviewHero(const std::string& name, Vec3 place, float screenOffset, float cameraDepth) {
  Construction c;
  PreviewHero p;
  p.hero = CreateObject(name);
  p.hero->SetLayer(kLayerUI);
  p.hero->transform().SetPosition(place);
  // A three-quarter view shows the body's depth and the blade held forward; a hero off to
  // one side turns towards the screen's middle.
  p.hero->transform().SetRotation(Euler({0, screenOffset < 0 ? -35.0f : 20.0f, 0}));
  // The rig faces +z; the camera stands in front of it, looking back along -z.
  p.rig = p.hero->AddComponent<Rig>();
  p.rig->Build(Looks::HeroNinja());
  DressRig(*p.rig);
  p.hero->AddComponent<Animator>()->SetController(Controllers::Hero());
  p.weaponSlot = p.rig->boneObject(Bone::WeaponSlot);
  if (!p.weaponSlot) p.weaponSlot = CreateObject("WeaponSlot", p.hero);
  p.weaponSlot->SetLayer(kLayerUI);

  p.shadow = CreateObject(name + " Shadow");
  p.shadow->SetLayer(kLayerUI);
  p.shadow->transform().SetPosition(place + Vec3(0, 0.01f, 0));
  p.shadow->transform().SetLocalScale({0.9f, 0.02f, 0.5f});
  p.shadow->AddComponent<MeshRenderer>(Mesh::Sphere(0.5f, 16),
                                       Material::Create("Shadow", Color::FromHex(0x000000, 0.45f), ShaderKind::Unlit));

  SceneObject* camObj = CreateObject(name + " Camera");
  p.camera = camObj->AddComponent<Camera>();
  p.camera->fieldOfView = 30;
  p.camera->depth = cameraDepth;
  p.camera->cullingMask = Layers::Bit(kLayerUI);
  p.camera->clearFlags = CameraClearFlags::SolidColor;
  p.camera->backgroundColor = Color::FromHex(0x151826);
  // At 5.5 m a 30° view is about 2.95 m high; the hero's middle stands `screenOffset` of the
  // view's width off the centre.
  constexpr float kDistance = 5.5f;
  float halfHeight = kDistance * 0.2679f;
  // Looking along -z, world +x is the screen's left: the camera moves with the offset's sign.
  float shift = screenOffset * 2 * halfHeight * (16.0f / 9.0f);
  Vec3 target = place + Vec3(shift, 0.95f, 0);
  camObj->transform().SetPosition(target + Vec3(0, 0.25f, kDistance));
  camObj->transform().LookAt(target);
  camObj->SetActive(true);
  p.camera->SetEnabled(false);
  return p;
}

}  // namespace Skins
