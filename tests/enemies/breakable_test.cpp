#include "src/stage/breakable.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;
using Game::Door;
using Game::IBreakable;

namespace {

TEST(Breakable, DoorAimsAtTheMeanOfItsCollidersAndBreaksOnce) {
  TestWorld tw;
  SceneObject* obj = CreateObject("Door");
  Door* door;
  MeshRenderer* look;
  {
    Construction c;
    door = obj->AddComponent<Door>();
    look = obj->AddComponent<MeshRenderer>();
    const Vec3 centres[] = {{0, 0, 0}, {3, 0, 0}, {0, 6, 3}};
    for (Vec3 at : centres) {
      auto* box = obj->AddComponent<BoxCollider>();
      box->SetCenter(at);
      door->parts.colliders.push_back(box);
    }
    door->parts.renderers.push_back(look);
  }
  obj->transform().SetPosition({10, 0, 0});
  tw.Step();
  Vec3 centre = door->GetCenter();
  EXPECT_NEAR(centre.x, 11, 1e-4f);
  EXPECT_NEAR(centre.y, 2, 1e-4f);
  EXPECT_NEAR(centre.z, 1, 1e-4f);

  int raised = 0;
  door->OnBreak().Add([&](IBreakable* b) {
    ++raised;
    EXPECT_EQ(b, static_cast<IBreakable*>(door));
    EXPECT_FALSE(b->IsBroken()) << "listeners run before the door hides itself";
  });
  Ref<SceneObject> alive = obj;
  door->Break();
  door->Break();
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(door->IsBroken());
  EXPECT_FALSE(look->enabled());
  EXPECT_FALSE(door->parts.colliders[0]->enabled());
  tw.StepSeconds(1.9);
  EXPECT_TRUE(alive) << "stays while the shatter plays";
  tw.StepSeconds(0.2);
  EXPECT_FALSE(alive);

  Door* bare;
  {
    Construction c;
    bare = CreateObject("Bare")->AddComponent<Door>();
  }
  EXPECT_EQ(bare->GetCenter(), Vec3(0));
}

}  // namespace
