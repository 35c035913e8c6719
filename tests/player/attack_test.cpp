/*
 * Checks what a ninja in contact with targets hits in a frame: enemies first, then chests, then
 * breakables. Targets are found through lists, the enemy registry and the stage's chests and
 * breakables, so a placed object counts only after it is added to one. The usual pattern is to
 * build the fixture, place the targets and run one Step, then compare damage, break counts and the
 * number of attack events. A result in one group can end the search in others, which several tests
 * pin down.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/economy/chest.h"
#include "src/stage/breakable.h"

#include "tests/player/fake_enemy.h"
#include "tests/player/stage_fixture.h"

using namespace engine;

namespace {

// A chest that breaks, as the stage's wooden chests do.
struct TestChest : Game::Chests::Chest, Game::IBreakable, Game::IHaveCenter {
  Signal<Game::IBreakable*> onBreak;
  bool broken = false;
  int breaks = 0;
  // Optional log shared with other targets; null means no logging. It belongs to the test and must
  // live as long as the chest can still be broken.
  std::vector<std::string>* order = nullptr;
  Signal<Game::IBreakable*>& OnBreak() override { return onBreak; }
  bool IsBroken() const override { return broken; }
  void IsBroken(bool v) override { broken = v; }
  // Counts every call, even on a chest already broken, so a second hit shows up as 2 and is not
  // hidden by the flag.
  void Break() override {
    broken = true;
    ++breaks;
    if (order) order->push_back("chest");
  }
  Vec3 GetCenter() const override { return transform().position() + Vec3(0, 0.3f, 0); }
};

template <class T>
T* Place(const Vec3& at, int layer) {
  Construction c;
  SceneObject* o = CreateObject("thing");
  o->SetLayer(layer);
  o->transform().SetPosition(at);
  // A trigger reports overlap without pushing the ninja away, so the target stays in reach. The
  // component under test is added last, when its box and position are already there.
  auto* box = o->AddComponent<BoxCollider>();
  box->SetSize({0.8f, 0.8f, 0.8f});
  box->SetIsTrigger(true);
  return o->AddComponent<T>();
}

Game::Glass* PlaceGlass(const Vec3& at) {
  auto* g = Place<Game::Glass>(at, kLayerBreakable);
  g->parts.colliders = {g->GetComponent<BoxCollider>()};
  return g;
}

// Builds the world, then the stage, then the registry, and lets the ninja settle for ten frames
// before counting attacks. Targets are added by the tests afterwards, so the first Step after that
// is the first one that can hit them.
struct AttackFixture {
  TestWorld tw;
  StageFixture f{{0, 1.0f, 0}};
  FakeRegistry enemies;
  int attacks = 0;
  AttackFixture() {
    tw.Step(10);
    f.player->AttackEnemys().PlayerAttack.Add([this] { ++attacks; });
  }
  void Chests(std::vector<Component*> cs) {
    for (Component* c : cs) f.stage->Chests.push_back(c);
  }
  void Breakables(std::vector<Component*> bs) {
    for (Component* b : bs) f.stage->Breakables.push_back(b);
  }
};

}  // namespace

TEST(LeapAttack, HitsTheNearestEnemyOnceAndPushesItsRagdoll) {
  AttackFixture a;
  // The farther enemy is registered first, so choosing by list order instead of distance would
  // fail.
  FakeEnemy* far = a.enemies.Add({0.6f, 1.0f, 0});
  FakeEnemy* near = a.enemies.Add({0.3f, 1.0f, 0});
  FakeEnemy* outside = a.enemies.Add({6, 1.0f, 0});
  a.tw.Step();
  EXPECT_EQ(near->damage, 1);
  EXPECT_EQ(far->damage, 0) << "only the nearest";
  EXPECT_EQ(outside->damage, 0);
  EXPECT_EQ(a.attacks, 1);
  EXPECT_NEAR(glm::length(near->lastImpulse), 100, 1e-3);
  EXPECT_GT(near->lastImpulse.y, 0) << "aimed above its feet";
}

TEST(LeapAttack, AStandingOverlapHitsOnce) {
  AttackFixture a;
  FakeEnemy* e = a.enemies.Add({0.3f, 1.0f, 0});
  // The overlap lasts four frames, but TakeDamage moves the box to the ragdoll layer on the first
  // hit and it no longer counts as a target.
  a.tw.Step(4);
  EXPECT_EQ(e->damage, 1) << "a hit enemy leaves the Enemy layer";
}

TEST(LeapAttack, TheNearestIsTakenFromTheWholeRegistryAndTiesGoToTheFirstRegistered) {
  AttackFixture a;
  // Both stand exactly 0.5 from the ninja, one on each side, so only the order of registration
  // separates them.
  FakeEnemy* first = a.enemies.Add({0.5f, 1.0f, 0});
  FakeEnemy* second = a.enemies.Add({-0.5f, 1.0f, 0});
  a.tw.Step();
  EXPECT_EQ(first->damage, 1);
  EXPECT_EQ(second->damage, 0);
}

TEST(LeapAttack, AShieldedEnemyEndsTheWholeTestForTheFrame) {
  AttackFixture a;
  // The enemy overlaps the volume, but a thin wall stands between the two centres.
  FakeEnemy* e = a.enemies.Add({0.85f, 1.0f, 0}, {0.3f, 2, 1});
  room::Box({0.62f, 1.5f, 0}, {0.05f, 3, 4});
  auto* chest = Place<TestChest>({-0.4f, 0.5f, 0}, kLayerChest);
  a.Chests({chest});
  a.tw.Step();
  EXPECT_EQ(e->damage, 0);
  EXPECT_EQ(chest->breaks, 0) << "no chest is tested in that frame";
  EXPECT_EQ(a.attacks, 0);
}

TEST(LeapAttack, AChestAndABreakableInReachBreakInTheSameFrameChestFirst) {
  AttackFixture a;
  std::vector<std::string> order;
  auto* chest = Place<TestChest>({-0.4f, 0.5f, 0}, kLayerChest);
  chest->order = &order;
  Game::Glass* glass = PlaceGlass({0.4f, 1.2f, 0});
  glass->OnBreak().Add([&](Game::IBreakable*) { order.push_back("glass"); });
  a.Chests({chest});
  a.Breakables({glass});
  a.tw.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"chest", "glass"}));
  // One attack event for each broken target, not one for the frame.
  EXPECT_EQ(a.attacks, 2);
  a.tw.Step();
  EXPECT_EQ(chest->breaks, 1) << "broken things are not hit again";
}

TEST(LeapAttack, AnOpenedChestStopsTheChestStageButNotTheBreakables) {
  AttackFixture a;
  auto* opened = Place<TestChest>({-0.3f, 0.5f, 0}, kLayerChest);
  // Opened but not broken: this chest ends the search among chests, while the breakables are still
  // searched.
  opened->IsOpened = true;
  Game::Glass* glass = PlaceGlass({0.4f, 1.2f, 0});
  a.Chests({opened});
  a.Breakables({glass});
  a.tw.Step();
  EXPECT_EQ(opened->breaks, 0);
  EXPECT_TRUE(glass->IsBroken());
  EXPECT_EQ(a.attacks, 1);
}

TEST(LeapAttack, NoAttackWhilePausedDeadOrUnderScriptedControl) {
  struct Case {
    const char* what;
    int which;
  };
  for (Case c : {Case{"paused", 0}, Case{"dead", 1}, Case{"scripted", 2}}) {
    AttackFixture a;
    // The blocking state is set before the enemy exists, so no frame passes in which a hit would
    // be allowed.
    if (c.which == 0) Pause::SetPause();
    if (c.which == 1) a.f.player->Dead(1);
    if (c.which == 2) a.f.player->StateController().BeginControll();
    FakeEnemy* e = a.enemies.Add({0.3f, 1.0f, 0});
    a.tw.Step(2);
    EXPECT_EQ(e->damage, 0) << c.what;
    // Pause is global and outlives the fixture; left on, it would carry over into the next case.
    Pause::OffPause();
  }
}
