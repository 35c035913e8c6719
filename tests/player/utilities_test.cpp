/*
 * Checks small independent helpers: random integers with exclusions, copying one transform
 * hierarchy onto another, finding components across the scene, spinning in scaled time and
 * reporting hits. The scene tests create a TestWorld first, build their objects in it and then
 * call the helper or step frames. The random test needs no world and uses a fixed seed.
 */
#include <map>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/player/extensions.h"
#include "src/player/find_interfaces.h"
#include "src/player/rotation.h"
#include "src/player/sync_transforms.h"
#include "src/player/take_damag.h"

using namespace engine;

TEST(GetRandomWithExclusion, DrawsEveryAllowedValueUniformlyAndNoExcludedOne) {
  struct Case {
    // Both ends are inclusive: 0 to 4 without 1 and 3 may give 4.
    int start, end;
    std::vector<int> exclude;
    std::set<int> allowed;
  };
  const Case cases[] = {
      {0, 4, {1, 3}, {0, 2, 4}}, {0, 3, {0}, {1, 2, 3}}, {0, 5, {1, 2}, {0, 3, 4, 5}},
      {2, 6, {6}, {2, 3, 4, 5}}, {1, 3, {}, {1, 2, 3}},
  };
  std::mt19937_64 rnd(7);
  for (const Case& c : cases) {
    std::map<int, int> seen;
    const int draws = 3000;
    for (int i = 0; i < draws; ++i)
      ++seen[Extensions::GetRandomWithExclusion(rnd, c.start, c.end, c.exclude)];
    std::set<int> got;
    for (auto [v, n] : seen) {
      got.insert(v);
      // With three allowed values each is expected 1000 times in 3000 draws, give or take 150.
      EXPECT_NEAR(n, draws / static_cast<double>(c.allowed.size()), draws * 0.05) << v;
    }
    EXPECT_EQ(got, c.allowed) << c.start << ".." << c.end;
  }
}

TEST(SyncTransforms, CopiesMatchingHierarchiesAndStopsWhereShapesDiffer) {
  TestWorld tw;
  SceneObject* a = CreateObject("a");
  SceneObject* a1 = CreateObject("a1", a);
  SceneObject* a2 = CreateObject("a2", a);
  SceneObject* a11 = CreateObject("a11", a1);
  SceneObject* b = CreateObject("b");
  SceneObject* b1 = CreateObject("b1", b);
  SceneObject* b2 = CreateObject("b2", b);
  CreateObject("b11", b1);
  CreateObject("b12", b1);  // b1 has two children where a1 has one

  // Parents are placed before their children, since moving a parent later would carry the children
  // along.
  a->transform().SetPosition({1, 2, 3});
  a1->transform().SetPositionAndRotation({4, 0, 0}, Euler(0, 90, 0));
  a2->transform().SetPosition({0, 5, 0});
  a11->transform().SetPosition({9, 9, 9});
  // The destination comes first, the source second.
  SyncTransforms::Sync(b->transform(), a->transform());

  EXPECT_EQ(b->transform().position(), Vec3(1, 2, 3));
  EXPECT_NEAR(glm::length(b1->transform().position() - Vec3(4, 0, 0)), 0, 1e-5);
  EXPECT_NEAR(std::fabs(glm::dot(b1->transform().rotation(), Euler(0, 90, 0))), 1, 1e-5);
  EXPECT_NEAR(glm::length(b2->transform().position() - Vec3(0, 5, 0)), 0, 1e-5);
  // b1 itself was still copied; only the descent below it stops.
  EXPECT_NE(b1->transform().GetChild(0)->position(), Vec3(9, 9, 9)) << "child counts differ";
}

namespace {
struct Marker : Component {
  int id = 0;
};
}  // namespace

TEST(FindInterfaces, ActiveComponentsRootByRootInSceneOrder) {
  TestWorld tw;
  SceneObject* r1 = CreateObject("r1");
  SceneObject* r2 = CreateObject("r2");
  SceneObject* r3 = CreateObject("r3");
  // Marker 3 is added before 1 and 2, so a search in order of creation would give a different
  // list.
  CreateObject("c", r2)->AddComponent<Marker>()->id = 3;
  r1->AddComponent<Marker>()->id = 1;
  CreateObject("c", r1)->AddComponent<Marker>()->id = 2;
  r3->AddComponent<Marker>()->id = 9;
  r3->SetActive(false);
  std::vector<int> ids;
  for (Marker* m : FindInterfaces::Find<Marker>()) ids.push_back(m->id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
}

TEST(Rotation, SpinsInScaledTime) {
  TestWorld tw({.frameTime = 0.01f});
  auto* r = CreateObject("spinner")->AddComponent<Rotation>();
  r->RotationVec = {0, 0, 90};
  Time::SetTimeScale(0.5f);
  tw.StepSeconds(1.0);
  // 90 degrees a second at half speed for one real second gives 45; one frame turns 0.45, so the
  // tolerance allows about one frame.
  EXPECT_NEAR(r->transform().eulerAngles().z, 45, 0.5);
}

TEST(TakeDamag, EveryHitCarriesOneDamage) {
  TestWorld tw;
  auto* td = CreateObject("target")->AddComponent<TakeDamag>();
  td->AddDamag();  // nobody listening: nothing happens
  int total = 0;
  td->Take.Add([&](int d) { total += d; });
  td->AddDamag();
  td->AddDamag();
  // The hit sent before anyone listened is not kept and delivered later, or the total would be 3.
  EXPECT_EQ(total, 2);
}
