#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/testing/test_world.h"

#include "src/audio/audio_manager_setup.h"
#include "src/player/player_context.h"

#include "tests/enemies/enemy_fixture.h"
#include "tests/player/stage_fixture.h"

using namespace engine;
using namespace enemy_test;
using Game::Enemy::Enemy;

namespace {

// Writes every notification of a registry and its enemies into one log.
struct Log {
  std::vector<std::string> lines;
  void Watch(EnemyControll* reg) {
    reg->EnemyDead.Add([this] { lines.push_back("EnemyDead"); });
    reg->EnemiesOver.Add([this] { lines.push_back("EnemiesOver"); });
  }
  void Watch(Enemy* e, const std::string& name) {
    e->OnDie.Add([this, name] { lines.push_back(name + ".OnDie"); });
    e->OnTakeDamage.Add([this, name, e](int d) {
      // The ragdoll handler subscribed first, so it has already run.
      lines.push_back(name + ".OnTakeDamage " + std::to_string(d) +
                      (e->gameObject().layer() == kLayerEnemyDeadParts ? " ragdoll" : ""));
    });
  }
};

// A kind that records its ticks and can kill itself while being ticked.
struct TickingSoldier : Enemy {
  int ticks = 0;
  bool dieOnTick = false;
  void Tick(Player& target) override {
    ++ticks;
    Enemy::Tick(target);
    if (dieOnTick) TakeDamage(Health);
  }
};

float Yaw(const Enemy& e) { return glm::degrees(glm::eulerAngles(e.transform().rotation()).y); }

}  // namespace

TEST(EnemyRegistry, LethalHitsNotifyInOrderAndOnlyTheLastEndsTheFight) {
  TestWorld tw;
  EnemyControll* reg = MakeRegistry();
  EnemySoldier* a = MakeSoldier({-2, 0, 0}, 1);
  EnemySoldier* b = MakeSoldier({2, 0, 0}, 2);
  tw.Step();
  Log log;
  log.Watch(reg);
  log.Watch(a, "a");
  log.Watch(b, "b");
  ASSERT_EQ(reg->EnemiesCount(), 2);
  EXPECT_EQ(reg->GetArray(), (std::vector<Enemy*>{a, b})) << "registration order";

  a->TakeDamage(1);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"EnemyDead", "a.OnDie", "a.OnTakeDamage 1 ragdoll"}));
  EXPECT_EQ(reg->EnemiesCount(), 1) << "a killed enemy drops out at once";
  log.lines.clear();

  b->TakeDamage(5);  // more than it has left: killed once, health below zero
  EXPECT_EQ(log.lines, (std::vector<std::string>{"EnemyDead", "EnemiesOver", "b.OnDie",
                                                 "b.OnTakeDamage 5 ragdoll"}));
  EXPECT_EQ(b->Health, -3);
  EXPECT_TRUE(b->IsDead);
  EXPECT_TRUE(reg->CheckNoEnemy());
  EXPECT_EQ(reg->EnemiesCount(), 0);
  EXPECT_EQ(b->renderer->sharedMaterial(), DeadMaterial()) << "dead material on the body";
  log.lines.clear();

  // Their destruction takes them out again: nothing is listed, so nothing is raised.
  Destroy(&a->gameObject());
  tw.Step();
  EXPECT_TRUE(log.lines.empty());
}

TEST(EnemyRegistry, InvincibleEnemiesIgnoreHitsAndUnlistedRemovalsRaiseNothing) {
  TestWorld tw;
  EnemyControll* reg = MakeRegistry();
  EnemySoldier* e = MakeSoldier({0, 0, 0}, 1);
  EnemySoldier* stranger = MakeSoldier({3, 0, 0}, 1);
  tw.Step();
  reg->RemoveEnemy(stranger);
  Log log;
  log.Watch(reg);
  log.Watch(e, "e");
  e->Invincible = true;
  e->TakeDamage(3);
  reg->RemoveEnemy(stranger);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(e->Health, 1);
  EXPECT_FALSE(e->IsDead);
  EXPECT_EQ(e->gameObject().layer(), kLayerEnemy);
  EXPECT_EQ(reg->EnemiesCount(), 1);
}

TEST(EnemyRegistry, ASecondRegistryDestroysItselfAndTheFirstStaysInCharge) {
  TestWorld tw;
  EnemyControll* first = MakeRegistry();
  Ref<EnemyControll> second(MakeRegistry());
  tw.Step();
  EXPECT_EQ(EnemyControll::Singleton(), first);
  EXPECT_FALSE(second) << "the second one destroys its own object";
  EnemySoldier* e = MakeSoldier({0, 0, 0});
  tw.Step();
  EXPECT_EQ(StageContext::Of().enemies->EnemiesCount(), 1) << "the level reads the first registry";
  e->SetActiveIKFabrics(false);
  EXPECT_FALSE(e->ikFabrics[0]->enabled());
  StageContext::Of().enemies->StartAttackAll();
  EXPECT_TRUE(e->ikFabrics[0]->enabled()) << "the fight's start turns aiming limbs on";
  Destroy(&first->gameObject());
  tw.Step();
  EXPECT_EQ(EnemyControll::Singleton(), nullptr);
  EXPECT_EQ(StageContext::Of().enemies->EnemiesCount(), 0)
      << "hooks of a destroyed registry answer zero";
}

TEST(EnemyDeath, TheBodyIsRemovedThreeSecondsOfGameTimeLater) {
  TestWorld tw;
  MakeRegistry();
  EnemySoldier* e = MakeSoldier({0, 0, 0});
  tw.Step();
  Ref<EnemySoldier> ref(e);
  Time::SetTimeScale(0.5f);  // slow motion stretches the wait
  e->TakeDamage(1);
  tw.StepSeconds(5.0);
  EXPECT_TRUE(ref) << "only 2.5 s of game time";
  tw.StepSeconds(1.5);
  EXPECT_FALSE(ref);
  Time::SetTimeScale(1);
}

TEST(EnemyDamage, ANonLethalHitMakesARagdollThatKeepsTickingAndGetsUpAgain) {
  TestWorld tw;
  StageFixture f;
  EnemyControll* reg = MakeRegistry();
  reg->target = f.player;
  auto* e = MakeSoldier<TickingSoldier>({-3, 0, 0}, 2);
  tw.Step();
  Animator* anim = e->animator.Get();
  ASSERT_TRUE(anim && e->Ragdoll && e->ikFabrics.size() == 1);

  e->TakeDamage(1);
  EXPECT_FALSE(e->IsDead);
  EXPECT_EQ(e->gameObject().layer(), kLayerEnemyDeadParts);
  for (auto& bone : e->Ragdoll->objects) EXPECT_EQ(bone->layer(), kLayerEnemyDeadParts);
  EXPECT_FALSE(e->weapon->gameObject().activeSelf());
  EXPECT_TRUE(e->weaponForRagdoll->activeSelf());
  EXPECT_FALSE(anim->enabled());
  EXPECT_FALSE(e->ikFabrics[0]->enabled());
  const int ticks = e->ticks;
  tw.Step();
  EXPECT_EQ(e->ticks, ticks + 1) << "still registered and ticked";
  EXPECT_EQ(reg->EnemiesCount(), 1);

  // Knocked down, it lies invincible; then gets up where its hips lie.
  e->lay = true;
  e->Invincible = true;
  e->Ragdoll->Hips->transform().SetPosition({-1.5f, 0.4f, 0});
  e->GetUp();
  EXPECT_NEAR(e->transform().position().x, -1.5f, 1e-4f);
  EXPECT_NEAR(e->transform().position().y, 0, 1e-4f);
  EXPECT_EQ(e->Ragdoll->Hips->transform().localPosition(), Vec3(0));
  EXPECT_TRUE(anim->enabled());
  static_cast<IEnemyTarget*>(e)->GotUp();  // as the get-up animation's end reports it
  EXPECT_FALSE(e->Invincible);
  EXPECT_FALSE(e->lay);
  EXPECT_EQ(e->gameObject().layer(), kLayerEnemy);
  for (auto& bone : e->Ragdoll->objects) EXPECT_EQ(bone->layer(), kLayerEnemyRagdoll);
  EXPECT_TRUE(e->weapon->gameObject().activeSelf());
  EXPECT_FALSE(e->weaponForRagdoll->activeSelf());
  EXPECT_TRUE(e->ikFabrics[0]->enabled());
}

TEST(EnemyTargeting, EnemiesFaceThePlayerAndNothingTicksWhilePaused) {
  TestWorld tw;
  StageFixture f;  // the player stands at x = 0
  EnemyControll* reg = MakeRegistry();
  reg->target = f.player;
  const float px = f.player->transform().position().x;
  struct Case {
    float x;
    float yaw;
  } cases[] = {{px - 2, 90}, {px, 90}, {px + 2, -90}};
  std::vector<TickingSoldier*> soldiers;
  for (const Case& c : cases) soldiers.push_back(MakeSoldier<TickingSoldier>({c.x, 0, 3}));
  tw.Step(2);
  for (size_t i = 0; i < soldiers.size(); ++i)
    EXPECT_NEAR(Yaw(*soldiers[i]), cases[i].yaw, 1e-3f) << "enemy at x " << cases[i].x;

  Pause::SetPause();
  const int ticks = soldiers[0]->ticks;
  tw.Step(3);
  EXPECT_EQ(soldiers[0]->ticks, ticks);
  Pause::OffPause();
  tw.Step();
  EXPECT_EQ(soldiers[0]->ticks, ticks + 1);

  soldiers[1]->NeedUpdateTarget = false;  // the boss of a dialogue: listed, never turned
  soldiers[1]->transform().SetRotation(Quat(1, 0, 0, 0));
  tw.Step();
  EXPECT_NEAR(Yaw(*soldiers[1]), 0, 1e-3f);
}

TEST(EnemyTargeting, TheTickPassToleratesEnemiesDyingDuringIt) {
  TestWorld tw;
  StageFixture f;
  EnemyControll* reg = MakeRegistry();
  reg->target = f.player;
  auto* a = MakeSoldier<TickingSoldier>({-4, 0, 3});
  auto* b = MakeSoldier<TickingSoldier>({-2, 0, 3});
  auto* c = MakeSoldier<TickingSoldier>({2, 0, 3});
  tw.Step();
  const int tb = b->ticks, tc = c->ticks;
  a->dieOnTick = true;
  tw.Step();
  // a leaves the list while ticked; the count is read afresh, so the pass goes on with
  // the enemy now at the next index (c) and b waits for the next frame.
  EXPECT_EQ(reg->GetArray(), (std::vector<Enemy*>{b, c}));
  EXPECT_EQ(b->ticks, tb);
  EXPECT_EQ(c->ticks, tc + 1);
  tw.Step();
  EXPECT_EQ(b->ticks, tb + 1);
}

TEST(EnemyFight, TheNinjasLeapKillsARealSoldierAndEndsTheStagesFight) {
  TestWorld tw;
  StageFixture f{{0, 1.0f, 0}};
  EnemyControll* reg = MakeRegistry();
  reg->target = f.player;
  f.stage->InitStage(f.player);
  tw.Step(10);
  Vec3 at = f.player->transform().position();
  EnemySoldier* e = MakeSoldier({at.x + 0.3f, at.y - 1.0f, at.z}, 1);
  Ref<EnemySoldier> ref(e);
  bool died = false;
  e->OnDie.Add([&] { died = true; });
  tw.Step(2);
  EXPECT_TRUE(died);
  EXPECT_TRUE(e->IsDead);
  EXPECT_TRUE(e->Ragdoll->IsPhysical()) << "pushed by the hit, it falls as a ragdoll";
  EXPECT_TRUE(f.stage->GetEnemyOver());
  EXPECT_EQ(StageContext::Of().enemies->EnemiesCount(), 0);
  tw.StepSeconds(3.2);
  EXPECT_FALSE(ref) << "removed 3 s after death";
}

TEST(EnemyDeathBuzz, TheAudioManagersVibrationBuzzesOncePerDeadEnemy) {
  TestWorld tw;
  MakeRegistry();
  BuildAudioManager(*CreateObject("AudioManager"));
  EnemySoldier* a = MakeSoldier({-2, 0, 0});
  EnemySoldier* b = MakeSoldier({2, 0, 0});
  tw.Step();
  a->TakeDamage(1);
  EXPECT_EQ(tw.vibrations(), std::vector<int>{30});
  b->TakeDamage(1);
  EXPECT_EQ(tw.vibrations(), (std::vector<int>{30, 30}));
}
