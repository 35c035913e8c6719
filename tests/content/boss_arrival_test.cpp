// Headless runs of a shipped level's first and last stage with its boss exchange: from the
// load through the dialogue to the boss's ride and the ninja's, and through the dissolve to
// the fight.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/platform/content.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/button.h"

#include "src/content/level_scene.h"
#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/enemy_controll.h"
#include "src/enemies/enemy/weapon.h"
#include "src/game/base_level.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/narrative/dialogue.h"
#include "src/narrative/dialogue_ui.h"
#include "src/narrative/replica_ui.h"
#include "src/player/player.h"
#include "src/presentation/camera_controll.h"
#include "src/presentation/end_elevator.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"
#include "src/ui/level_interface.h"

using namespace engine;

namespace {

// Play parses, registers and looks up the level by this one name, so the three uses must agree.
constexpr const char* kScene = "LVL$Arrival$1";

// A boss with what the arrival touches: a weapon and a right finger, a dissolving material
// and a dissolve effect.
void RegisterTestBoss(const std::string& name) {
  // The box is 2 high and centred at height 1, so the boss stands on its own origin.
  Templates::Register(name, [](SceneObject& root) {
    root.SetLayer(kLayerEnemy);
    auto* box = root.AddComponent<BoxCollider>();
    box->SetSize({1, 2, 1});
    box->SetCenter({0, 1, 0});
    box->SetIsTrigger(true);
    SceneObject* model = CreateObject("Model", &root);
    auto* look = model->AddComponent<MeshRenderer>();
    look->mesh = Mesh::Box({0.8f, 1.8f, 0.6f});
    look->SetMaterial(Material::Create("Boss", Color::FromHex(0xaa3333)));
    // The dissolve is followed through this parameter; the last-stage test reads it half way.
    look->material()->SetFloat("_Fade", 1);
    SceneObject* finger = CreateObject("RightFinger", model);
    // The weapon starts under the root, not the finger, so a test can tell whether the arrival
    // moved it into the hand.
    SceneObject* weapon = CreateObject("Weapon", &root);
    SceneObject* fx = CreateObject("FadeEffect", &root);
    fx->AddComponent<ParticleSystem>();
    // The enemy finds its parts through these references, so they are set here by hand once the
    // child objects exist.
    auto* e = root.AddComponent<Game::Enemy::EnemySoldier>();
    e->baseRoot = model;
    e->weapon = weapon->AddComponent<Game::Enemy::Weapon::Piston>();
    e->RightFinger = finger;
    e->renderer = look;
  });
}

class BossArrivalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    content::LoadGameContent(tw.world());
    RegisterTestBoss("TestBoss");
    RegisterTestBoss("BossBazooka");
  }
  // The dialogue source is static and would outlive this test's world, so it is cleared before the
  // next test.
  void TearDown() override { Narrative::DialogueUI::SetCurrentDialogueSource(nullptr); }

  // Opens the altered level on the given stage, counted from 0 to 7, and leaves it in play with
  // attacks counted. It returns nothing because gtest's ASSERT macros need a void function; tests
  // fetch the boss and stage through the helpers below.
  void Play(int stage, const std::string& boss = "TestBoss") {
    content::LevelSceneDef def = content::ParseLevelScene(
        ContentDocument::Load(Content::File("scenes/LVL$Warehouse$1.scene")).Root(), kScene);
    def.boss = boss;
    // The last stage in a room of no enemies of its own: the only enemies are the bosses.
    def.stages.back() = "Location 1";
    // The definition is captured by value because the world keeps this builder after Play has
    // returned.
    tw.world().AddSceneToBuild(kScene, [def](Scene&) { content::BuildLevelScene(def); });
    // Progress is saved before the scene loads, since the level opens on the stage it finds there.
    StaticGameObserver::SaveProgress(1, stage);
    ASSERT_TRUE(tw.world().LoadSceneNow(tw.world().BuildIndexOf(kScene)));
    tw.Step();
    Game::UI::PressButtonNamed("Play");  // the scene opens on the start screen
    tw.Step();
    ASSERT_TRUE(Level() && Level()->CurrentStage);
    // The registry as built, except that the start of the fight is counted instead.
    struct CountedRoster final : IEnemyRoster {
      // Neither pointer is owned: the real roster is the scene's singleton and the counter belongs
      // to the fixture.
      IEnemyRoster* real = nullptr;
      int* attacks = nullptr;
      int EnemiesCount() const override { return real->EnemiesCount(); }
      std::vector<Ref<Component>> Enemies() const override { return real->Enemies(); }
      // The call is not passed on, so enemies never start attacking and cannot disturb what the
      // test measures after the exchange.
      void StartAttackAll() override { ++*attacks; }
      void StopAttack(SceneObject& enemy) override { real->StopAttack(enemy); }
      bool IsDead(SceneObject& enemy) const override { return real->IsDead(enemy); }
      void PrepareBoss(SceneObject& boss, float speed) override { real->PrepareBoss(boss, speed); }
    };
    auto roster = std::make_unique<CountedRoster>();
    // The singleton is fetched only after the scene has loaded and run a step, and the roster is
    // filled in before StageContext takes ownership of it.
    roster->real = Game::Enemy::EnemyControll::Singleton();
    roster->attacks = &attacks;
    ASSERT_TRUE(roster->real);
    StageContext::Of().enemies.Own(std::move(roster));
  }

  BaseLevel* Level() const {
    // There may be no handler yet, so Level can return null. Ninja and CurrentStage do not check,
    // and are for use only after Play has succeeded.
    GameHandler* gh = GameHandler::Singleton().Get();
    return gh ? gh->Level() : nullptr;
  }
  Player* Ninja() const { return GameHandler::Singleton()->Player.Get(); }
  Stage* CurrentStage() const { return Level()->CurrentStage.Get(); }
  // The bosses in the scene, talking and fighting.
  static std::vector<Game::Enemy::Enemy*> Bosses() {
    return FindObjectsOfType<Game::Enemy::Enemy>();
  }
  // Returns the first enemy that is not the level's fighting boss, or null. It relies on the stage
  // having no ordinary enemies, because one of those would be returned just as well.
  SceneObject* TalkingBoss() const {
    for (auto* e : Bosses())
      if (&e->gameObject() != Level()->Boss.Get()) return &e->gameObject();
    return nullptr;
  }
  Narrative::DialogueUI& Controls() const { return *Narrative::DialogueUI::Singleton.Get(); }

  TestWorld tw;
  int attacks = 0;
};

TEST_F(BossArrivalRun, FirstStageEndsWithTheBossRidingAwayAndTheNinjaFollowing) {
  Play(0);
  SceneObject* boss = TalkingBoss();
  ASSERT_NE(boss, nullptr);
  // The boss is destroyed during the ride. The Ref then turns false, while the plain pointer must
  // not be used any more.
  Ref<SceneObject> bossRef = boss;
  Stage& stage = *CurrentStage();
  EXPECT_EQ(boss->name(), "TestBoss(Clone)");
  EXPECT_NEAR(boss->transform().position().x, stage.NarrativeBossPlace->transform().position().x,
              1e-4);
  EXPECT_NEAR(boss->transform().forward().x, -1, 1e-4) << "facing the ninja's side";
  auto* enemy = boss->GetComponent<Game::Enemy::Enemy>();
  EXPECT_FALSE(enemy->NeedUpdateTarget);
  EXPECT_EQ(enemy->weapon->gameObject().transform().parent(), &enemy->RightFinger->transform())
      << "the weapon held down in hand";
  Vec3 cam = CameraControll::Singleton->GameCamera->transform().position();
  EXPECT_NEAR(cam.x,
              boss->transform().position().x + 0.8f + CameraControll::Singleton->BiasCamera.x, 1e-3)
      << "the camera looks at the boss";

  // The two waits, 1.3 s and then 1.7 s in all, bracket the moment the exchange opens.
  tw.StepSeconds(1.3);
  EXPECT_FALSE(Level()->CurrentDialogue) << "the exchange waits 1.5 s";
  tw.StepSeconds(0.4);
  ASSERT_TRUE(Level()->CurrentDialogue);
  EXPECT_TRUE(Controls().panel->activeSelf());
  EXPECT_TRUE(Ninja()->StateController().PlayerControll()) << "the ninja is held for the scene";
  const Narrative::Dialogue& dialogue = *Level()->CurrentDialogue;
  ASSERT_TRUE(dialogue.currentReplicaUi);
  EXPECT_EQ(dialogue.currentReplicaUi->GetReplica().Author, "Boss");

  // Played out without a tap: the boss walks onto the platform, rises with it and is gone.
  EndElevator* end = nullptr;
  // The stage holds its events by their base type, so the elevator is picked out by a cast.
  for (const Ref<StageEvent>& e : stage.stageEvents)
    if (auto* ee = dynamic_cast<EndElevator*>(e.Get())) end = ee;
  ASSERT_TRUE(end && end->elevator);
  SceneObject& platform = *end->elevator;
  // The resting place is noted before anything moves; the rise, the return and the ninja's final
  // position are all measured against it.
  const Vec3 rest = platform.transform().position();
  float bossX = boss->transform().position().x, highest = rest.y;
  bool walkedOn = false;
  // Runs for at most 20 s at 60 steps a second and ends early once the boss is gone, so a boss
  // that never leaves fails the checks instead of hanging the test.
  for (int i = 0; i < 60 * 20 && bossRef; ++i) {
    tw.Step();
    // The step just taken may have destroyed the boss, so the Ref is tested again before it is
    // read.
    if (bossRef && bossRef->transform().position().x > bossX + 0.5f) walkedOn = true;
    highest = std::max(highest, platform.transform().position().y);
  }
  EXPECT_TRUE(walkedOn);
  EXPECT_FALSE(bossRef) << "the boss rode away";
  EXPECT_NEAR(highest, rest.y + 7.5f, 0.05f) << "carried 7.5 units up";
  tw.StepSeconds(1.05);
  EXPECT_NEAR(platform.transform().position().y, rest.y, 0.05f) << "the empty platform came back";
  EXPECT_FALSE(Level()->CurrentDialogue);
  EXPECT_FALSE(Controls().panel->activeSelf());

  // The level moves on to the next stage when this one completes, so the first stage is held here
  // rather than asked for again.
  Ref<Stage> first = CurrentStage();
  for (int i = 0; i < 60 * 10 && !first->IsCompleted(); ++i) tw.Step();
  ASSERT_TRUE(first->IsCompleted()) << "the ninja's ride ends the stage";
  EXPECT_NEAR(Ninja()->transform().position().x, rest.x, 1e-3) << "it walked onto the platform";
  EXPECT_EQ(attacks, 0) << "the first stage has no fight";
  EXPECT_EQ(Level()->CurrStageNumber, 1);
  EXPECT_TRUE(Ninja()->StateController().PlayerControll())
      << "held until the next stage's start elevator";
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(BossArrivalRun, TheBazookaBossKeepsItsOwnPose) {
  Play(0, "BossBazooka");
  SceneObject* boss = TalkingBoss();
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->name(), "BossBazooka(Clone)");
  auto* enemy = boss->GetComponent<Game::Enemy::Enemy>();
  // The weapon is still under the root where RegisterTestBoss put it, whereas TestBoss has it
  // moved to the finger.
  EXPECT_EQ(enemy->weapon->gameObject().transform().parent(), &boss->transform());
  EXPECT_FALSE(enemy->NeedUpdateTarget) << "it still does not track the ninja";
}

TEST_F(BossArrivalRun, LastStageDissolvesTheTalkingBossAndStartsTheFight) {
  Play(7);
  // The last stage has two bosses: the level's own, which will fight, and the one that talks and
  // then dissolves.
  Ref<SceneObject> fighter = Level()->Boss;
  ASSERT_TRUE(fighter);
  EXPECT_NEAR(fighter->transform().position().x,
              CurrentStage()->BossPlace->transform().position().x, 1e-4);
  Ref<SceneObject> talker = TalkingBoss();
  ASSERT_TRUE(talker);
  // This is a plain pointer taken from the talking boss, so it is read only while that boss is
  // known to exist.
  Material* fade = talker->GetComponentInChildren<MeshRenderer>()->material();

  // Just past the 1.5 s wait, so the exchange is open and can be skipped.
  tw.StepSeconds(1.6);
  ASSERT_TRUE(Level()->CurrentDialogue);
  Controls().skipDialogueButton->Press();
  EXPECT_FALSE(Controls().panel->activeSelf());
  tw.StepSeconds(0.5);
  ASSERT_TRUE(talker);
  float half = fade->GetFloat("_Fade");
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 0.7f) << "half way through a 1 s dissolve";
  EXPECT_EQ(attacks, 0) << "the fight waits for the dissolve";
  // Now 1.1 s after the skip, just beyond the 1 s dissolve.
  tw.StepSeconds(0.6);
  EXPECT_FALSE(talker) << "the talking boss is gone";
  // The effect was built as a child of the boss, so finding it under the stage shows it was moved
  // out before the boss was destroyed.
  SceneObject* effect = CurrentStage()->gameObject().Find("FadeEffect");
  ASSERT_NE(effect, nullptr) << "its dissolve effect stays with the stage";
  EXPECT_TRUE(effect->GetComponent<ParticleSystem>()->isPlaying());
  tw.StepSeconds(0.2);
  // Exactly one call: the fight is started, and not started twice.
  EXPECT_EQ(attacks, 1);
  EXPECT_FALSE(Ninja()->StateController().PlayerControll());
  EXPECT_FALSE(Level()->CurrentDialogue);

  // The stage waits for the fighting boss.
  Ninja()->PlayerTeleport(CurrentStage()->endElevator->transform().position());
  tw.Step(3);
  EXPECT_FALSE(CurrentStage()->IsCompleted());
  fighter->GetComponent<Game::Enemy::Enemy>()->TakeDamage(100);
  Ninja()->PlayerTeleport(CurrentStage()->endElevator->transform().position());
  for (int i = 0; i < 120 && Level()->CurrStageNumber == 7; ++i) tw.Step();
  // Stage numbers run from 0 to 7, so 8 is one past the last.
  EXPECT_EQ(Level()->CurrStageNumber, 8) << "the level is complete";
}

TEST_F(BossArrivalRun, ARestartMidExchangeStopsItsLinesAndPlaysTheExchangeAfresh) {
  Play(7);
  tw.StepSeconds(1.6);
  Ref<Narrative::Dialogue> old = Level()->CurrentDialogue;
  ASSERT_TRUE(old);
  Controls().skipReplicaButton->Press();  // a tap finishes the line being typed
  EXPECT_EQ(old->currentReplicaUi->DelayBetweenChars, 0);
  Level()->RestartStage();
  tw.Step(2);
  EXPECT_TRUE(old->IsShowed) << "the old stage's lines stop";
  EXPECT_FALSE(old->IsRunning());
  EXPECT_FALSE(Level()->CurrentDialogue);
  EXPECT_FALSE(Controls().panel->activeSelf());
  // One fighter and one new talker; a third would be the talker from before the restart.
  EXPECT_EQ(Bosses().size(), 2u) << "the old talking boss left with its stage";
  // The wait before the exchange starts over with the stage, so the same 1.6 s is needed again.
  tw.StepSeconds(1.6);
  ASSERT_TRUE(Level()->CurrentDialogue);
  EXPECT_NE(Level()->CurrentDialogue.Get(), old.Get());
  EXPECT_TRUE(Controls().panel->activeSelf());
}

}  // namespace

namespace {

// The shipped bosses as the content builds them: each must answer every call the arrival
// makes of it (no warning of a missing animation parameter), go idle before turning onto
// the platform, and ride away.
class ShippedBossArrival : public BossArrivalRun,
                           public testing::WithParamInterface<const char*> {};

TEST_P(ShippedBossArrival, TheBossAnswersEveryCallAndRidesAway) {
  std::vector<std::string> warnings;
  // The sink is added before Play, so warnings logged while the level loads and the boss is set up
  // count too.
  const int sink = Log::AddSink([&](LogLevel level, std::string_view text) {
    if (level != LogLevel::Info) warnings.emplace_back(text);
  });
  Play(0, GetParam());
  SceneObject* boss = TalkingBoss();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->name(), std::string(GetParam()) + "(Clone)");
  Ref<SceneObject> bossRef = boss;
  auto* animator = boss->GetComponentInChildren<Animator>(true);
  // Not every boss need have an Idle state; for one without it the last check is left out.
  const bool hasIdle = animator && animator->HasState(0, "Idle");
  bool walked = false, idleAfterWalk = false;
  for (int i = 0; i < 60 * 25 && bossRef; ++i) {
    tw.Step();
    // The animator goes with the boss, so this must come before any use of it.
    if (!bossRef || !animator) continue;
    const AnimatorStateInfo now = animator->GetCurrentAnimatorStateInfo(0);
    // During a blend the state being entered is reported only as the next one, so both are looked
    // at on every step.
    const AnimatorStateInfo next = animator->GetNextAnimatorStateInfo(0);
    if (now.IsName("Run") || next.IsName("Run")) walked = true;
    // Idle counts only once the walk has been seen, because a boss may well stand idle while it
    // talks.
    if (walked && (now.IsName("Idle") || next.IsName("Idle"))) idleAfterWalk = true;
  }
  Log::RemoveSink(sink);
  EXPECT_FALSE(bossRef) << "the boss rode away";
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
  // warnings themselves.
  EXPECT_EQ(warnings, std::vector<std::string>{});
  if (hasIdle) {
    EXPECT_TRUE(idleAfterWalk) << "the boss stops walking before it turns";
  }
}

// Each name becomes a test of its own and must be a registered template, as Play puts it into the
// level definition unchanged.
INSTANTIATE_TEST_SUITE_P(EveryBoss, ShippedBossArrival,
                         testing::Values("BossBazooka", "BossNinja", "BossTank", "BossRobot",
                                         "BossSniper"));

}  // namespace
