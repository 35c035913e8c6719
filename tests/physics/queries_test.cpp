/*
 * Casts rays, segments and capsules, and tests overlaps, against one small scene of still shapes,
 * then compares what is found with distances worked out by hand from the positions and sizes.
 * Setup runs before each test on a new fixture, so a test may move, resize or destroy a shape
 * without disturbing the next. Queries are made straight after scene edits, mostly with no physics
 * step in between, so they also check that such edits count at once. The expected numbers depend
 * on the scene's measures, so a change to the setup means reworking them throughout.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

using namespace engine;
using namespace engine::testing_physics;

namespace {

// A small room: a wall on the Map layer, an enemy capsule, a border slab and a trigger.
class Queries : public PhysicsTest {
 protected:
  // Borrowed pointers: the fixture creates these objects through the scene and doesn't delete
  // them. After a test destroys one, its pointer must not be used again.
  SceneObject* wall = nullptr;
  SceneObject* enemy = nullptr;
  SceneObject* border = nullptr;
  SceneObject* zone = nullptr;

  void SetUp() override {
    wall = StaticBox("Wall", {5, 0, 0}, {1, 4, 4}, kLayerMap);  // x from 4.5 to 5.5
    enemy = MakeObject("Enemy", {0, 5, 0}, kLayerEnemy);        // y from 4 to 6
    // No size is set, so the expected numbers rely on the collider's defaults, radius 0.5 and
    // height 2: centred at y 5, it spans 4 to 6.
    enemy->AddComponent<CapsuleCollider>();
    border = StaticBox("Border", {0, -3, 0}, {20, 1, 4}, kLayerBorder);  // y from -3.5 to -2.5
    zone = MakeObject("Zone", {-5, 0, 0}, kLayerDefault);                // x from -6 to -4
    AddBox(zone, {2, 2, 2}, true);
  }
};

// Leaves out the default layer, where the trigger zone sits, so queries with this mask can't meet
// the zone whatever the trigger setting.
const LayerMask kMapEnemyBorder = Layers::GetMask({"Map", "Enemy", "Border"});

// The expected distance runs from the origin to the face first entered. From y 5 downwards the ray
// begins inside the enemy, skips it and stops at the border's top, y -2.5, giving 7.5.
TEST_F(Queries, RaycastReportsTheFirstHitOnTheMaskedLayers) {
  struct Case {
    const char* what;
    Vec3 origin, direction;
    float maxDistance;
    LayerMask mask;
    const char* hitName;  // null: no hit
    float distance;
    Vec3 normal;
  } cases[] = {
      {"wall ahead", {0, 0, 0}, {1, 0, 0}, kInfinity, kMapEnemyBorder, "Wall", 4.5f, {-1, 0, 0}},
      {"direction need not be unit",
       {0, 0, 0},
       {3, 0, 0},
       kInfinity,
       kMapEnemyBorder,
       "Wall",
       4.5f,
       {-1, 0, 0}},
      {"mask without Map",
       {0, 0, 0},
       {1, 0, 0},
       kInfinity,
       Layers::GetMask({"Enemy"}),
       nullptr,
       0,
       {}},
      {"too short", {0, 0, 0}, {1, 0, 0}, 4.4f, kMapEnemyBorder, nullptr, 0, {}},
      {"enemy above", {0, 0, 0}, {0, 1, 0}, 100, kMapEnemyBorder, "Enemy", 4.0f, {0, -1, 0}},
      {"border below", {0, 0, 0}, {0, -1, 0}, 10, kMapEnemyBorder, "Border", 2.5f, {0, 1, 0}},
      {"starts inside the wall: not reported",
       {5, 0, 0},
       {1, 0, 0},
       10,
       kMapEnemyBorder,
       nullptr,
       0,
       {}},
      {"starts inside the enemy, finds the wall",
       {0, 5, 0},
       {0, -1, 0},
       20,
       kMapEnemyBorder,
       "Border",
       7.5f,
       {0, 1, 0}},
      {"trigger hit by default",
       {0, 0, 0},
       {-1, 0, 0},
       10,
       Physics::kDefaultRaycastLayers,
       "Zone",
       4.0f,
       {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    bool any = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask);
    // The overload without a hit result must give the same answer, for misses as well as hits.
    EXPECT_EQ(any, Physics::Raycast(c.origin, c.direction, c.maxDistance, c.mask));
    if (!c.hitName) {
      EXPECT_FALSE(any);
      continue;
    }
    // Stops before the hit is read when nothing was found. It leaves the whole test, so later
    // cases don't run either.
    ASSERT_TRUE(any);
    EXPECT_EQ(hit.gameObject()->name(), c.hitName);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR(glm::dot(hit.normal, c.normal), 1.0f, 1e-4f);
    // Distance is measured in world units, not in multiples of the direction given: for {3, 0, 0}
    // the wall is still 4.5 away, not 1.5. Normalizing here keeps the expected point right for
    // such a direction.
    EXPECT_NEAR(Distance(hit.point, c.origin + Normalized(c.direction) * c.distance), 0.0f, 1e-4f);
  }
}

// Going left from the origin the zone is the only shape in the way, so each result depends on the
// trigger choice alone.
TEST_F(Queries, TriggersAreReportedOnlyWhenAskedFor) {
  Vec3 o(0, 0, 0), left(-1, 0, 0);
  EXPECT_FALSE(Physics::Raycast(o, left, 10, Physics::kAllLayers, QueryTriggerInteraction::Ignore));
  EXPECT_TRUE(Physics::Raycast(o, left, 10, Physics::kAllLayers, QueryTriggerInteraction::Collide));
  // Queries that name no interaction follow this global setting; an explicit Collide still finds
  // the zone while it is off.
  Physics::SetQueriesHitTriggers(false);
  EXPECT_FALSE(Physics::Raycast(o, left, 10));
  EXPECT_TRUE(Physics::CheckSphere({-5, 0, 0}, 0.5f, Physics::kAllLayers,
                                   QueryTriggerInteraction::Collide));
  EXPECT_FALSE(Physics::CheckSphere({-5, 0, 0}, 0.5f));
  // The checks above are EXPECTs, which carry on after a failure, so the setting is put back even
  // then.
  Physics::SetQueriesHitTriggers(true);
}

TEST_F(Queries, LinecastTestsOnlyTheSegment) {
  const LayerMask map = Layers::Bit(kLayerMap);
  RaycastHit hit;
  EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {10, 0, 0}, hit, map));
  EXPECT_EQ(hit.gameObject(), wall);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {4.4f, 0, 0}, map)) << "ends before the wall";
  EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {10, 0, 0}, Layers::Bit(kLayerEnemy)));
  EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 0}, map)) << "an empty segment hits nothing";
  // Backwards the segment meets the far face at x 5.5, again 4.5 from its start. The distance
  // can't tell the two faces apart, so the normal's sign does.
  EXPECT_TRUE(Physics::Linecast({10, 0, 0}, {0, 0, 0}, hit, map));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, 1.0f, 1e-4f);
}

TEST_F(Queries, CapsuleOverlapCountsOnlyRealPenetration) {
  struct Case {
    const char* what;
    Vec3 a, b;
    float radius;
    LayerMask mask;
    std::vector<std::string> names;
  } cases[] = {
      {"touches the wall", {3, 0, 0}, {3, 1, 0}, 1.6f, kMapEnemyBorder, {"Wall"}},
      {"a hair short of the wall", {3, 0, 0}, {3, 1, 0}, 1.49f, kMapEnemyBorder, {}},
      {"wall not in the mask",
       {3, 0, 0},
       {3, 1, 0},
       1.6f,
       Layers::GetMask({"Enemy", "Border"}),
       {}},
      {"reaches wall and enemy",
       {1.5f, 2.5f, 0},
       {1.5f, 2.5f, 0},
       3.1f,
       kMapEnemyBorder,
       {"Wall", "Enemy"}},
      {"end points spread the probe",
       {0, -2.3f, 0},
       {0, 3.8f, 0},
       0.3f,
       kMapEnemyBorder,
       {"Enemy", "Border"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names;
    for (Collider* col : Physics::OverlapCapsule(c.a, c.b, c.radius, c.mask))
      names.push_back(col->gameObject().name());
    // Both lists are sorted because the order of overlap results is not part of what is checked.
    std::sort(names.begin(), names.end());
    auto expected = c.names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Physics::CheckCapsule(c.a, c.b, c.radius, c.mask), !c.names.empty());
  }
}

// The distance is how far the capsule travels, not how far its centre is from the shape. Its side
// starts at x 0.5, so the wall is 4.0 away and a sweep of 3.9 falls short. Its ends are at y 1 and
// -1, leaving 3.0 up to the enemy and 1.5 down to the border.
TEST_F(Queries, CapsuleCastFindsTheFirstShapeAlongTheSweep) {
  RaycastHit hit;
  // A capsule of radius 0.5 from y -0.5 to 0.5, swept right: meets the wall at x 4.5.
  ASSERT_TRUE(
      Physics::CapsuleCast({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, {1, 0, 0}, hit, 20, kMapEnemyBorder));
  EXPECT_EQ(hit.gameObject(), wall);
  EXPECT_NEAR(hit.distance, 4.0f, 2e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 4.5f, 2e-3f);
  EXPECT_FALSE(
      Physics::CapsuleCast({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, {1, 0, 0}, 3.9f, kMapEnemyBorder));
  EXPECT_FALSE(Physics::CapsuleCast({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, {1, 0, 0}, 20,
                                    Layers::Bit(kLayerEnemy)));
  // Upwards the enemy comes first; downwards the border.
  ASSERT_TRUE(
      Physics::CapsuleCast({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, {0, 1, 0}, hit, 20, kMapEnemyBorder));
  EXPECT_EQ(hit.gameObject(), enemy);
  EXPECT_NEAR(hit.distance, 3.0f, 2e-3f);
  ASSERT_TRUE(Physics::CapsuleCast({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, {0, -1, 0}, hit, 20,
                                   kMapEnemyBorder));
  EXPECT_EQ(hit.gameObject(), border);
  EXPECT_NEAR(hit.distance, 1.5f, 2e-3f);
}

TEST_F(Queries, CasterInsideItsOwnShapesDoesNotHitThem) {
  Rigidbody* ninja = DynamicCapsule("Ninja", {0, 0, 0}, kLayerPlayer);
  ninja->SetUseGravity(false);
  // The player layer is included so that the mask doesn't hide the ninja; leaving it out of the
  // results is up to the ignored object.
  const LayerMask all = kMapEnemyBorder | Layers::Bit(kLayerPlayer);
  const SceneObject* self = &ninja->gameObject();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 20, all,
                               QueryTriggerInteraction::UseGlobal, self));
  EXPECT_EQ(hit.gameObject(), wall);
  ASSERT_TRUE(Physics::CapsuleCast({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, {1, 0, 0}, hit, 20, all,
                                   QueryTriggerInteraction::UseGlobal, self));
  EXPECT_EQ(hit.gameObject(), wall);
  // The probe has the ninja's own size and place. The ray and sweep above start inside it and
  // would pass through anyway, so this pair of checks is what shows the ignore at work.
  EXPECT_FALSE(Physics::CheckCapsule({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, all,
                                     QueryTriggerInteraction::UseGlobal, self));
  EXPECT_TRUE(Physics::CheckCapsule({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, all))
      << "without the ignore it is there";
  // A sweep that starts overlapping some shape passes through it, as a ray from inside does.
  ASSERT_TRUE(Physics::CapsuleCast({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, {1, 0, 0}, hit, 20, all));
  EXPECT_EQ(hit.gameObject(), wall);
}

TEST_F(Queries, SkipDisabledAndDestroyedCollidersAndSeeChangesAtOnce) {
  const LayerMask map = Layers::Bit(kLayerMap);
  wall->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 20, map));
  wall->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 20, map));

  // Moved by code, no step in between: the query sees the new place.
  wall->transform().SetPosition({10, 0, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 20, map));
  // The near face is half the width before the centre: 10 - 0.5 = 9.5, and after the resize 10 -
  // 1.5 = 8.5.
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
  // Resized by code.
  wall->GetComponent<BoxCollider>()->SetSize({3, 4, 4});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 20, map));
  EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
  // A layer change counts at once too.
  wall->SetLayer(kLayerBreakable);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 20, map));
  // Back on the map layer, so that the misses below come from the destruction and not from the
  // mask.
  wall->SetLayer(kLayerMap);

  Destroy(wall);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 20, map))
      << "destroyed, though not reaped yet";
  tw.Step();
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 20, map));
}

TEST_F(Queries, RaycastAllListsEveryHitNearestFirst) {
  StaticBox("Far wall", {8, 0, 0}, {1, 4, 4}, kLayerMap);
  auto hits = Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 20, Layers::Bit(kLayerMap));
  // Must stop here on a wrong count, since both entries are indexed next.
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject(), wall);
  EXPECT_EQ(hits[1].gameObject()->name(), "Far wall");
  EXPECT_NEAR(hits[1].distance, 7.5f, 1e-4f);
}

// The scale {2, 3, 2} doubles the capsule's radius to 1 and makes its height 2 * 3 = 6. The local
// centre is scaled too, so it lies at y 2 + 1 * 3 = 5, and the bounds reach 3 above and below it.
TEST_F(Queries, BoundsOfEachShapeInWorldSpace) {
  SceneObject* o = MakeObject("Shapes", {1, 2, 3}, kLayerDefault);
  o->transform().SetLocalScale({2, 3, 2});
  auto* cap = o->AddComponent<CapsuleCollider>();
  cap->SetRadius(0.5f);
  cap->SetHeight(2);
  cap->SetCenter({0, 1, 0});
  EXPECT_EQ(cap->radius(), 0.5f) << "as stored on the shape, not scaled";
  EXPECT_EQ(cap->worldRadius(), 1.0f);
  EXPECT_EQ(cap->worldHeight(), 6.0f);
  Bounds b = cap->bounds();
  EXPECT_NEAR(Distance(b.center, Vec3(1, 5, 3)), 0, 1e-5f);
  EXPECT_NEAR(Distance(b.extents, Vec3(1, 3, 1)), 0, 1e-5f);

  SceneObject* turned = MakeObject("Turned", {0, 0, 0}, kLayerDefault);
  turned->transform().SetRotation(Euler(0, 0, 90));
  auto* box = AddBox(turned, {4, 2, 2});
  b = box->bounds();
  // The quarter turn about z swaps the half sizes in x and y, {2, 1, 1} becoming {1, 2, 1}.
  EXPECT_NEAR(Distance(b.extents, Vec3(1, 2, 1)), 0, 1e-5f);

  auto* sphere = MakeObject("Ball", {0, 0, 0}, kLayerDefault)->AddComponent<SphereCollider>();
  sphere->SetCenter({1, 0, 0});
  sphere->transform().SetLocalScale({1, 4, 1});
  b = sphere->bounds();
  EXPECT_NEAR(Distance(b.center, Vec3(1, 0, 0)), 0, 1e-5f);
  // Equal extents despite the uneven scale: a sphere stays round instead of stretching along y.
  EXPECT_NEAR(Distance(b.extents, Vec3(2)), 0, 1e-5f);
  // The scaled shapes are what queries see.
  RaycastHit hit;
  // At z 3 the ray passes clear of the turned box and the ball, which reach only z 1 and 2. It
  // meets the capsule's top at 5 + 3 = 8.
  ASSERT_TRUE(Physics::Raycast({1, 20, 3}, {0, -1, 0}, hit, 30, Layers::Bit(kLayerDefault)));
  EXPECT_EQ(hit.collider.Get(), cap);
  EXPECT_NEAR(hit.point.y, 8.0f, 1e-3f);
}

}  // namespace
