/*
 * Follows the shared list of changed transforms through recording, destruction, clearing and
 * overflow. The list is static, so the test clears it before relying on its contents.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {

// Compares addresses without dereferencing them, so it can be asked about a destroyed transform or
// about null.
bool Listed(const Transform* t) {
  const auto& list = Transform::changes();
  return std::find(list.begin(), list.end(), t) != list.end();
}

TEST(TransformChanges, ListEachChangedTransformOnceForgetTheDestroyedAndOverflow) {
  // No physics world: nothing but this test reads or clears the list.
  TestWorld tw{{.physics = false, .ui = false}};
  SceneObject* a = CreateObject("a");
  SceneObject* b = CreateObject("b", a);
  SceneObject* c = CreateObject("c");
  Transform::ClearChanges();
  a->transform().SetPosition({1, 0, 0});
  b->transform().SetLocalRotation(Euler({0, 90, 0}));
  // A second change to a adds no entry; it keeps its place ahead of b.
  a->transform().SetLocalScale({2, 2, 2});
  EXPECT_EQ(Transform::changes(), (std::vector<Transform*>{&a->transform(), &b->transform()}));
  EXPECT_TRUE(b->transform().InChanges());
  EXPECT_FALSE(c->transform().InChanges());

  // A destroyed transform leaves a null behind, never a dangling entry.
  const Transform* gone = &b->transform();
  Destroy(b);
  tw.Step();
  EXPECT_TRUE(Listed(&a->transform()));
  EXPECT_FALSE(Listed(gone));
  EXPECT_TRUE(Listed(nullptr));

  // The epoch differs after a clear, so a reader that kept the old value can tell.
  uint64_t epoch = Transform::changesEpoch();
  Transform::ClearChanges();
  EXPECT_NE(Transform::changesEpoch(), epoch);
  EXPECT_TRUE(Transform::changes().empty());
  EXPECT_FALSE(a->transform().InChanges());
  c->transform().SetPosition({0, 1, 0});
  EXPECT_EQ(Transform::changes(), (std::vector<Transform*>{&c->transform()}));

  // Past its bound the list empties and says so, until the next clear.
  std::vector<SceneObject*> crowd;
  for (int i = 0; i < 10000; ++i) crowd.push_back(CreateObject("dot"));
  // Each dot is a different transform, as repeats would not lengthen the list.
  for (SceneObject* o : crowd) o->transform().SetPosition({0, 0, 1});
  EXPECT_TRUE(Transform::changesOverflowed());
  EXPECT_TRUE(Transform::changes().empty());
  // Overflow also drops the marks of transforms listed earlier.
  EXPECT_FALSE(c->transform().InChanges());
  Transform::ClearChanges();
  EXPECT_FALSE(Transform::changesOverflowed());
  // Recording works again after the clear.
  a->transform().SetPosition({3, 0, 0});
  EXPECT_EQ(Transform::changes(), (std::vector<Transform*>{&a->transform()}));
}

}  // namespace
