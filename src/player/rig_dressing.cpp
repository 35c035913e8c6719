/*
 * Turns a rig's look into meshes: one material per look colour, then one object per part under its
 * bone, sharing the material its colour index picks. A rig without a look gives an empty list.
 * Parts whose bone is absent are skipped, so positions in the result need not match those in the
 * look.
 */
#include "src/player/rig_dressing.h"

#include <array>
#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

using namespace engine;

std::vector<MeshRenderer*> DressRig(Rig& rig, const RigOutline& outline) {
  std::vector<MeshRenderer*> out;
  const auto& look = rig.look();
  if (!look) return out;
  std::array<std::shared_ptr<Material>, kLookColorCount> materials;
  for (int i = 0; i < kLookColorCount; ++i) {
    auto& m = materials[static_cast<size_t>(i)];
    m = Material::Create(look->name + " " + std::to_string(i),
                         look->colors[static_cast<size_t>(i)]);
    if (outline.width > 0) {
      m->SetFloat("_Outline", outline.width);
      m->SetColor("_OutlineColor", outline.colour);
    }
  }
  for (const RigPart& part : look->parts) {
    SceneObject* bone = rig.boneObject(part.bone);
    if (!bone) continue;
    SceneObject* o = CreateObject(kRigPartName, bone);
    o->SetLayer(rig.gameObject().layer());
    o->transform().SetLocalPosition(part.center);
    o->transform().SetLocalRotation(Euler(part.euler));
    std::shared_ptr<Mesh> mesh;
    switch (part.shape) {
      case PartShape::Box:
        mesh = Mesh::Box(part.size);
        break;
      case PartShape::Capsule:
        mesh = Mesh::Capsule(part.size.x / 2, part.size.y, 10);
        // The mesh is round with size.x as its diameter, so depth comes from stretching z: 0.3
        // over 0.2 gives 1.5. A zero width keeps 1 and avoids the division.
        o->transform().SetLocalScale({1, 1, part.size.x > 0 ? part.size.z / part.size.x : 1});
        break;
      case PartShape::Sphere:
        mesh = Mesh::Sphere(0.5f, 12);
        // The sphere is 1 across, so the part's size serves as its scale.
        o->transform().SetLocalScale(part.size);
        break;
    }
    out.push_back(o->AddComponent<MeshRenderer>(mesh, materials[static_cast<size_t>(part.color)]));
  }
  return out;
}
