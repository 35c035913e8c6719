// What queries and steps see after the scene moved between them: only the moved part is
// synced, and rays go through the world's own index of shapes, so both are checked here
// against what the scene says (and against exact ray geometry).

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "physics_fixture.h"

using namespace engine;
using namespace engine::testing_physics;

namespace {

class Moved : public PhysicsTest {};

const LayerMask kMap = Layers::Bit(kLayerMap);

float RayDistance(const Vec3& from, const Vec3& dir, float length, LayerMask mask) {
  RaycastHit hit;
  if (!Physics::Raycast(from, dir, hit, length, mask)) return -1;
  return hit.distance;
}

TEST_F(Moved, CodeMovingAnAncestorMovesTheShapesBelowIt) {
  SceneObject* room = MakeObject("Room", {0, 0, 0}, kLayerDefault);
  SceneObject* shelf = CreateObject("Shelf", room);
  shelf->SetLayer(kLayerMap);
  shelf->transform().SetLocalPosition({5, 0, 0});
  AddBox(shelf, {1, 1, 1});  // x from 4.5 to 5.5
  SceneObject* lift = CreateObject("Lift", room);
  lift->SetLayer(kLayerMap);
  lift->transform().SetLocalPosition({0, 5, 0});
  lift->AddComponent<Rigidbody>()->SetIsKinematic(true);
  AddBox(lift, {1, 1, 1});  // y from 4.5 to 5.5
  EXPECT_NEAR(RayDistance({0, 0, 0}, {1, 0, 0}, 20, kMap), 4.5f, 1e-3f);
  EXPECT_NEAR(RayDistance({0, 0, 0}, {0, 1, 0}, 20, kMap), 4.5f, 1e-3f);

  // Only the room moves; the next query (no step) sees both shapes where they now are.
  room->transform().SetPosition({-2, -1, 0});
  EXPECT_NEAR(RayDistance({0, 0, 0}, {1, 0, 0}, 20, kMap), -1, 0) << "the shelf went down";
  EXPECT_NEAR(RayDistance({0, -1, 0}, {1, 0, 0}, 20, kMap), 2.5f, 1e-3f);
  EXPECT_NEAR(RayDistance({-2, 0, 0}, {0, 1, 0}, 20, kMap), 3.5f, 1e-3f);
  // A move of the shelf alone, then of the room again, between two rays.
  shelf->transform().SetLocalPosition({8, 0, 0});
  room->transform().SetPosition({0, -1, 0});
  EXPECT_NEAR(RayDistance({0, -1, 0}, {1, 0, 0}, 20, kMap), 7.5f, 1e-3f);
  EXPECT_NEAR(RayDistance({0, 0, 0}, {0, 1, 0}, 20, kMap), 3.5f, 1e-3f);
}

TEST_F(Moved, AfterAStepTriggersAndBodiesCarriedByABodyFollowIt) {
  // A falling crate carries a trigger and, below it, a kinematic body of its own.
  SceneObject* crate = MakeObject("Crate", {0, 10, 0}, kLayerDefault);
  crate->AddComponent<Rigidbody>()->SetConstraints(kFreezePositionZ | kFreezeRotation);
  crate->AddComponent<SphereCollider>()->SetRadius(0.5f);
  SceneObject* zone = CreateObject("Zone", crate);
  zone->SetLayer(kLayerBorder);
  zone->transform().SetLocalPosition({3, 0, 0});
  AddBox(zone, {1, 1, 1}, true);
  SceneObject* lid = CreateObject("Lid", crate);
  lid->SetLayer(kLayerMap);
  lid->transform().SetLocalPosition({-3, 0, 0});
  lid->AddComponent<Rigidbody>()->SetIsKinematic(true);
  AddBox(lid, {1, 1, 1});
  tw.Step(30);
  float y = crate->transform().position().y;
  ASSERT_LT(y, 9.0f) << "it fell";

  // Straight after the step, before anything else moves.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, y + 5, 0}, {0, -1, 0}, hit, 20, Layers::Bit(kLayerBorder),
                               QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.gameObject(), zone);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({-3, y + 5, 0}, {0, -1, 0}, hit, 20, kMap));
  EXPECT_EQ(hit.gameObject(), lid);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(Moved, LayerChangedWithNothingMovedCountsAtTheNextStep) {
  physics().IgnoreLayerCollision(kLayerDefault, kLayerBreakable);
  SceneObject* floor = StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 4}, kLayerMap);
  Rigidbody* ball = DynamicSphere("Ball", {0, 0.5f, 0}, 0.5f);
  tw.Step(20);
  ASSERT_NEAR(ball->transform().position().y, 0.5f, 0.02f) << "resting on the floor";
  floor->SetLayer(kLayerBreakable);
  tw.Step(20);
  EXPECT_LT(ball->transform().position().y, 0.0f) << "the floor no longer holds it";
}

TEST_F(Moved, MoreMovesThanTheChangeListHoldsAreStillSeen) {
  SceneObject* wall = StaticBox("Wall", {5, 0, 0}, {1, 4, 4});
  EXPECT_NEAR(RayDistance({0, 0, 0}, {1, 0, 0}, 20, kMap), 4.5f, 1e-3f);
  std::vector<SceneObject*> crowd;
  for (int i = 0; i < 10000; ++i) crowd.push_back(CreateObject("Dot"));
  for (SceneObject* o : crowd) o->transform().SetPosition({1, 1, 1});
  wall->transform().SetPosition({8, 0, 0});
  EXPECT_TRUE(Transform::changesOverflowed());
  EXPECT_NEAR(RayDistance({0, 0, 0}, {1, 0, 0}, 20, kMap), 7.5f, 1e-3f);
}

// Exact ray geometry for axis-aligned boxes and spheres, to check the world's rays against.
struct Shape {
  SceneObject* object;
  bool sphere;
  Vec3 half;  // box half extents, or the radius in x
};

// Distance to the shape along the ray, if it hits; `robust` turns false when the ray only
// grazes it (where the physics' tolerances may decide either way).
std::optional<float> Exact(const Shape& s, const Vec3& from, const Vec3& dir, bool& robust) {
  Vec3 c = s.object->transform().position();
  if (s.sphere) {
    float r = s.half.x;
    Vec3 m = from - c;
    float b = glm::dot(m, dir);
    float miss = glm::dot(m, m) - b * b;  // squared closest approach of the line
    if (std::fabs(std::sqrt(std::max(miss, 0.0f)) - r) < 2e-3f) robust = false;
    float disc = b * b - (glm::dot(m, m) - r * r);
    if (disc < 0) return std::nullopt;
    float t = -b - std::sqrt(disc);
    if (t < 0) return std::nullopt;
    return t;
  }
  // Bullet rounds a box's edges by its margin (a few hundredths): rays that pass that near
  // an edge are left out.
  constexpr float kEdge = 0.05f;
  auto slabs = [&](const Vec3& half, int& face) -> std::optional<float> {
    float t0 = -1e30f, t1 = 1e30f;
    for (int a = 0; a < 3; ++a) {
      float lo = c[a] - half[a], hi = c[a] + half[a];
      if (std::fabs(dir[a]) < 1e-7f) {
        if (from[a] < lo || from[a] > hi) return std::nullopt;
        continue;
      }
      float u = (lo - from[a]) / dir[a], v = (hi - from[a]) / dir[a];
      if (std::min(u, v) > t0) t0 = std::min(u, v), face = a;
      t1 = std::min(t1, std::max(u, v));
    }
    if (t0 > t1 || t1 < 0) return std::nullopt;
    return t0;
  };
  int face = -1, wideFace = -1;
  std::optional<float> t = slabs(s.half, face);
  std::optional<float> wide = slabs(s.half + Vec3(kEdge), wideFace);
  if (!wide) return std::nullopt;
  if (!t || *t < 0 || face < 0) {
    robust = false;
    return std::nullopt;
  }
  Vec3 p = from + dir * *t;
  for (int a = 0; a < 3; ++a)
    if (a != face && std::fabs(std::fabs(p[a] - c[a]) - s.half[a]) < kEdge) robust = false;
  return t;
}

TEST_F(Moved, RaysMatchExactGeometryAsShapesMoveComeAndGo) {
  // The ray-shape tests are iterative: distances agree to within this.
  constexpr float kNear = 1e-2f;
  std::mt19937 rng(2026);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  std::vector<Shape> shapes;
  auto addBox = [&](const Vec3& at, const Vec3& size) {
    SceneObject* o = StaticBox("Box", at, size);
    shapes.push_back({o, false, size * 0.5f});
  };
  auto addSphere = [&](const Vec3& at, float r) {
    SceneObject* o = MakeObject("Ball", at, kLayerMap);
    o->AddComponent<SphereCollider>()->SetRadius(r);
    shapes.push_back({o, true, Vec3(r)});
  };
  // A floor wider than most of the room, walls, and clutter of boxes and balls.
  addBox({0, -12, 0}, {60, 1, 4});
  addBox({-25, 0, 0}, {1, 24, 4});
  for (int i = 0; i < 60; ++i) {
    // Each draw in its own statement: the order of a call's arguments is the compiler's.
    Vec3 at{uni(-20, 20), uni(-10, 10), uni(-1, 1)};
    Vec3 size{uni(0.2f, 3), uni(0.2f, 3), uni(0.2f, 2)};
    addBox(at, size);
  }
  for (int i = 0; i < 30; ++i) {
    Vec3 at{uni(-20, 20), uni(-10, 10), uni(-1, 1)};
    addSphere(at, uni(0.1f, 1.5f));
  }
  // Shells: moving points without a shape, which no ray may report.
  for (int i = 0; i < 200; ++i) {
    SceneObject* o = MakeObject("Shell", {uni(-20, 20), uni(-10, 10), 0}, kLayerMap);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetDetectCollisions(false);
    rb->SetVelocity({uni(-12, 12), uni(-12, 12), 0});
  }

  auto moveSome = [&] {
    for (int i = 0; i < 8; ++i) {
      Shape& s = shapes[2 + rng() % (shapes.size() - 2)];
      Vec3 p = s.object->transform().position();
      float reach = i % 2 ? 0.1f : 15.0f;
      s.object->transform().SetPosition(
          {std::clamp(p.x + uni(-reach, reach), -22.f, 22.f), p.y + uni(-reach, reach), p.z});
    }
  };
  int checked = 0, hits = 0;
  for (int round = 0; round < 8; ++round) {
    // Between rounds some shapes go, some come, and now and then the world steps; halfway
    // through a round's rays some move a little or far.
    for (int i = 0; i < 3; ++i) {
      size_t k = 2 + rng() % (shapes.size() - 2);
      Destroy(shapes[k].object);
      shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(k));
    }
    Vec3 boxAt{uni(-20, 20), uni(-10, 10), 0}, boxSize{uni(0.2f, 2), uni(0.2f, 2), 1};
    addBox(boxAt, boxSize);
    Vec3 ballAt{uni(-20, 20), uni(-10, 10), 0};
    addSphere(ballAt, uni(0.1f, 1));
    if (round % 3 == 2) tw.Step();

    for (int k = 0; k < 250; ++k) {
      if (k == 125) moveSome();
      Vec3 from{uni(-35, 35), uni(-20, 20), uni(-1, 1)};
      Vec3 dir;
      float length = k % 2 ? 0.5f + uni(0, 1) : kInfinity;
      switch (k % 5) {
        case 0:  // into the screen, through the play plane
          from.z = -6;
          dir = {0, 0, 1};
          break;
        case 1:  // along an axis
          dir = {k % 10 == 1 ? 1.f : 0.f, k % 10 == 1 ? 0.f : -1.f, 0};
          break;
        default:
          dir = Normalized(Vec3{uni(-1, 1), uni(-1, 1), uni(-0.2f, 0.2f)});
      }
      if (dir == Vec3(0)) continue;
      bool robust = true, inside = false;
      std::optional<float> best;
      SceneObject* nearest = nullptr;
      float second = 1e30f;
      for (const Shape& s : shapes) {
        std::optional<float> t = Exact(s, from, dir, robust);
        Vec3 c = s.object->transform().position();
        if (s.sphere ? glm::distance(from, c) <= s.half.x + 2e-3f
                     : glm::all(glm::lessThanEqual(glm::abs(from - c), s.half + Vec3(2e-3f))))
          inside = true;
        if (!t || *t > length) continue;
        if (!best || *t < *best) {
          second = best.value_or(1e30f);
          best = t;
          nearest = s.object;
        } else {
          second = std::min(second, *t);
        }
      }
      if (!robust || inside || (best && second - *best < kNear)) continue;
      if (best && std::isfinite(length) && length - *best < kNear) continue;
      ++checked;
      RaycastHit hit;
      bool found = Physics::Raycast(from, dir, hit, length, kMap);
      ASSERT_EQ(found, best.has_value()) << "round " << round << " ray " << k;
      if (!found) continue;
      ++hits;
      EXPECT_EQ(hit.gameObject(), nearest) << "round " << round << " ray " << k;
      EXPECT_NEAR(hit.distance, *best, kNear) << "round " << round << " ray " << k;
      std::vector<RaycastHit> all = Physics::RaycastAll(from, dir, length, kMap);
      ASSERT_FALSE(all.empty());
      EXPECT_EQ(all.front().gameObject(), nearest);
    }
  }
  // The cases above must really have been met.
  EXPECT_GT(checked, 1500);
  EXPECT_GT(hits, 250);
}

}  // namespace
