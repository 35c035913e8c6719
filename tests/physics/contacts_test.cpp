#include <gtest/gtest.h>

#include "physics_fixture.h"

using namespace engine;
using namespace engine::testing_physics;

namespace {

class Contacts : public PhysicsTest {};

TEST_F(Contacts, LandingGivesOneEnterThenStaysThenOneExit) {
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 4});
  Rigidbody* body = DynamicCapsule("Ninja", {0, 1.5f, 0});
  body->SetConstraints(kFreezePositionZ | kFreezeRotation);
  auto* log = body->gameObject().AddComponent<ContactLog>();

  tw.Step(100);
  ASSERT_EQ(log->Count("enter"), 1);
  EXPECT_EQ(log->Count("exit"), 0);
  const Collision& enter = log->First("enter")->collision;
  ASSERT_GE(enter.contactCount(), 1);
  for (const ContactPoint& p : enter.contacts) {
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);
    EXPECT_LE(p.separation, 0.0f);
  }
  EXPECT_EQ(enter.layer, kLayerMap);
  EXPECT_EQ(enter.gameObject->name(), "Floor");
  EXPECT_NEAR(body->transform().position().y, 1.0f, 0.02f);
  size_t afterLanding = log->entries.size();
  tw.Step(20);
  EXPECT_EQ(log->entries.size(), afterLanding + 20) << "a stay on every step while resting";
  EXPECT_EQ(log->Count("enter"), 1);

  body->SetVelocity({0, 8, 0});
  tw.Step(10);
  EXPECT_EQ(log->Count("exit"), 1);
  EXPECT_EQ((std::vector<std::string>{"enter", "stay", "exit"}), log->Sequence());
}

}  // namespace
