#include "engine/render/material.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

TEST(Material, NamedFloatPropertiesById) {
  int fade = Material::PropertyToID("_Fade");
  EXPECT_EQ(fade, Material::PropertyToID("_Fade"));
  EXPECT_NE(fade, Material::PropertyToID("_Outline"));
  EXPECT_EQ(Material::PropertyName(fade), "_Fade");

  Material lit("Body", ShaderKind::Lit);
  EXPECT_TRUE(lit.HasProperty(fade));
  EXPECT_TRUE(lit.HasProperty("_Outline"));
  EXPECT_FLOAT_EQ(lit.GetFloat(fade), 1);
  EXPECT_FALSE(lit.isTransparent());
  lit.SetFloat(fade, 0.4f);
  EXPECT_FLOAT_EQ(lit.GetFloat("_Fade"), 0.4f);
  EXPECT_TRUE(lit.isTransparent());  // a faded body blends with what is behind it
  lit.SetFloat(fade, 7);
  EXPECT_FLOAT_EQ(lit.fade(), 1);  // clamped when drawn

  Material sky("Sky", ShaderKind::Sky);
  EXPECT_FALSE(sky.HasProperty(fade));  // the boss fade only collects materials that fade
  EXPECT_FLOAT_EQ(sky.GetFloat("_Missing"), 0);
}

struct RendererFixture : ::testing::Test {
  TestWorld tw{{.physics = false}};
};

TEST_F(RendererFixture, MaterialIsTheRenderersOwnInstance) {
  auto shared = Material::Create("Enemy", Color{1, 0, 0, 1});
  auto* a = CreateObject("a")->AddComponent<MeshRenderer>(Mesh::Box(), shared);
  auto* b = CreateObject("b")->AddComponent<MeshRenderer>(Mesh::Box(), shared);

  Material* own = a->material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared.get());
  EXPECT_EQ(own->name, "Enemy (Instance)");
  EXPECT_EQ(a->material(), own);  // made once
  own->SetFloat("_Fade", 0.2f);
  EXPECT_FLOAT_EQ(shared->GetFloat("_Fade"), 1);
  EXPECT_EQ(b->drawMaterial(0), shared.get());
  EXPECT_EQ(a->sharedMaterial().get(), own);  // the instance is what it draws now

  // Editing the shared one reaches renderers that never asked for their own.
  shared->SetColor(Color{0, 1, 0, 1});
  EXPECT_EQ(b->drawMaterial(0)->color(), (Color{0, 1, 0, 1}));
  EXPECT_EQ(own->color(), (Color{1, 0, 0, 1}));

  // Assigning a shared material again drops the instance.
  a->SetSharedMaterial(shared);
  EXPECT_EQ(a->drawMaterial(0), shared.get());
  EXPECT_NE(a->material(), shared.get());
}

TEST_F(RendererFixture, ExtraMaterialSlotsDrawTheLastSubMeshAgain) {
  auto window = CreateObject("window")->AddComponent<MeshRenderer>(Mesh::Quad());
  window->SetSharedMaterials({Material::Create("Frame"), Material::Create("Glass")});
  auto m = window->materials();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1]->name, "Glass (Instance)");
  auto* cam = CreateObject("cam")->AddComponent<Camera>();
  DrawList list;
  window->Collect(*cam, list);
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[1].material, m[1]);
  EXPECT_EQ(list.items[1].subMesh, 0);
}

TEST(Mesh, ProceduralShapesAreClosedAndSized) {
  struct Case {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    Vec3 extents;
  };
  const Case cases[] = {
      {"box", Mesh::Box({2, 1, 4}), {1, 0.5f, 2}},
      {"sphere", Mesh::Sphere(0.5f), {0.5f, 0.5f, 0.5f}},
      {"capsule", Mesh::Capsule(0.5f, 2), {0.5f, 1, 0.5f}},
      {"cylinder", Mesh::Cylinder(0.5f, 2), {0.5f, 1, 0.5f}},
      {"quad", Mesh::Quad({1, 1}), {0.5f, 0.5f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bounds b = c.mesh->bounds();
    EXPECT_NEAR(glm::length(b.center), 0, 1e-4f);
    EXPECT_NEAR(b.extents.x, c.extents.x, 1e-3f);
    EXPECT_NEAR(b.extents.y, c.extents.y, 1e-3f);
    EXPECT_NEAR(b.extents.z, c.extents.z, 1e-3f);
    ASSERT_EQ(c.mesh->indices.size() % 3, 0u);
    // Every triangle faces outwards: its winding agrees with the normals of its vertices
    // (front faces turn counter-clockwise on screen, which in our +z-forward world means
    // the right-handed cross product points inwards).
    for (size_t i = 0; i < c.mesh->indices.size(); i += 3) {
      const auto& v0 = c.mesh->vertices[c.mesh->indices[i]];
      const auto& v1 = c.mesh->vertices[c.mesh->indices[i + 1]];
      const auto& v2 = c.mesh->vertices[c.mesh->indices[i + 2]];
      Vec3 n = glm::cross(v1.position - v0.position, v2.position - v0.position);
      if (glm::length(n) < 1e-6f) continue;  // degenerate at a pole
      ASSERT_LT(glm::dot(n, v0.normal + v1.normal + v2.normal), 0) << "triangle " << i / 3;
    }
  }
}

}  // namespace
