/*
 * Checks the whole player in a playable room: health and its storage, hits, blinking, death and
 * respawn, scripted control and teleporting. StageFixture builds the room and the player and has
 * already begun and ended scripted control once, so a test starts with the player free. Hits go in
 * through takeDamag and input through the TestWorld, whose steps then run the timers. The
 * TestWorld is declared before the fixture because the fixture creates its objects in it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/platform/settings_store.h"
#include "engine/render/material.h"

#include "src/player/entity_blood.h"
#include "src/player/ragdoll.h"
#include "src/player/take_damag.h"

#include "tests/player/stage_fixture.h"

using namespace engine;

namespace {

// Counts what a hit sets off: vibrations and heart-break effects.
struct HitProbe final : IPlayerSounds {
  int vibrations = 0;
  // Binds itself through the shared PlayerContext and not through the player passed in, so it must
  // stay alive while that binding is in use.
  explicit HitProbe(Player& p) {
    PlayerContext::Of().sounds.Bind(*this);
    (void)p;
  }
  HitProbe(const HitProbe&) = delete;
  // Counts only vibrations of exactly 200 ms; other lengths leave the count alone.
  void Vibrate(int ms) override { vibrations += ms == 200; }
};

float MaterialFade(Player& p) { return p.meshRenderer->material()->GetFloat("_Fade"); }

}  // namespace

TEST(Player, HealthLivesInTheSettingsStoreAndEveryWriteIsSavedAndAnnounced) {
  TestWorld tw;
  StageFixture f;
  Player& p = *f.player;
  EXPECT_FALSE(Prefs::HasKey("CurrHP"));
  EXPECT_EQ(p.Health(), p.MaxHealth) << "absent key reads MaxHealth";
  std::vector<int> announced;
  p.OnHealthChanged.Add([&](int v) { announced.push_back(v); });
  p.SetHealth(2);
  p.SetHealth(2);
  EXPECT_EQ(announced, (std::vector<int>{2, 2})) << "the same value is still announced";
  p.SetHealth(-4);
  EXPECT_EQ(p.Health(), -4) << "no bounds";
  tw.Relaunch();
  // The default of 99 tells a lost key from a saved one: without the save this would not read -4.
  EXPECT_EQ(Prefs::GetInt("CurrHP", 99), -4) << "saved at once";
}

TEST(Player, HitCostsOneHeartThenInvulnerabilityAndBlinkAHitDuringItChangesNothing) {
  TestWorld tw;
  StageFixture f;
  Player& p = *f.player;
  HitProbe probe(p);
  p.takeDamag->AddDamag();
  EXPECT_EQ(p.Health(), 2);
  EXPECT_EQ(p.LoseCountHP, 1);
  EXPECT_EQ(probe.vibrations, 1);
  EXPECT_TRUE(p.heartUpEffect->isPlaying());
  EXPECT_TRUE(p.IsInvulnerable());
  EXPECT_TRUE(p.IsBlinking());

  // Clears the first hit's effect, so that if it plays again below, the second hit must have
  // started it.
  p.heartUpEffect->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  tw.StepSeconds(0.5);
  p.takeDamag->AddDamag();
  EXPECT_EQ(p.Health(), 2);
  EXPECT_EQ(p.LoseCountHP, 1);
  EXPECT_EQ(probe.vibrations, 1);
  EXPECT_FALSE(p.heartUpEffect->isPlaying());

  // Invulnerability counts down in scaled time.
  Time::SetTimeScale(0.5f);
  tw.StepSeconds(2.9);  // 0.5 + 1.45 scaled seconds of 2
  EXPECT_TRUE(p.IsInvulnerable());
  // Another 0.2 s at half speed adds 0.1, which brings the scaled total from 1.95 to 2.05, past
  // the 2 seconds.
  tw.StepSeconds(0.2);
  EXPECT_FALSE(p.IsInvulnerable());
}

TEST(Player, BlinkAlwaysEndsFullyVisible) {
  for (float duration : {0.05f, 0.31f, 0.6f, 1.0f, 1.37f}) {
    TestWorld tw;
    StageFixture f;
    Player& p = *f.player;
    p.BlinkEffect(0.3f, duration);
    bool dipped = false;
    // The cap keeps a blink that never ends from hanging the test; the IsBlinking check after the
    // loop then fails.
    for (int i = 0; i < 240 && p.IsBlinking(); ++i) {
      tw.Step();
      dipped |= MaterialFade(p) < 0.9f;
    }
    EXPECT_FALSE(p.IsBlinking()) << duration;
    EXPECT_FLOAT_EQ(MaterialFade(p), 1.0f) << duration;
    EXPECT_TRUE(dipped) << "it did blink, on the mesh's own material: " << duration;
  }
}

TEST(Player, SecondHitAfterInvulnerabilityRestartsTheBlinkFromTheCurrentFade) {
  TestWorld tw;
  StageFixture f;
  Player& p = *f.player;
  // Shorter than the 0.25 s step below, so the second hit counts while the first blink is still
  // running.
  p.InvulnerabilityDuration = 0.2f;
  p.takeDamag->AddDamag();
  tw.StepSeconds(0.25);
  ASSERT_FALSE(p.IsInvulnerable());
  ASSERT_TRUE(p.IsBlinking()) << "the blink runs to its half-blink boundary";
  p.takeDamag->AddDamag();
  EXPECT_EQ(p.Health(), 1);
  // Read before any further step, so this is the value set by the restart itself, not by the
  // blink's progress.
  EXPECT_FLOAT_EQ(MaterialFade(p), 1.0f) << "restarting sets the fade back to 1 first";
  tw.Step(6);
  EXPECT_LT(MaterialFade(p), 1.0f);
}

TEST(Player, AHitThatReachesZeroKillsWithoutInvulnerabilityOrBlink) {
  TestWorld tw;
  StageFixture f;
  Player& p = *f.player;
  p.SetHealth(1);
  p.gameObject().transform().SetPosition({2, 3, 0});
  p.takeDamag->AddDamag();
  EXPECT_TRUE(p.IsDead());
  EXPECT_FALSE(p.IsInvulnerable());
  EXPECT_FALSE(p.IsBlinking());
  EXPECT_EQ(p.PlayerDeathPosition(), Vec3(2, 3, 0));
  EXPECT_EQ(p.gameObject().layer(), kLayerEnemyDeadParts);
  EXPECT_TRUE(f.gh()->failedLevel != nullptr) << "the failure event is queued";
  EXPECT_TRUE(p.bloodEffect->bloodEffect->isPlaying());

  // Dead: no aim starts.
  tw.PointerDown({500, 500});
  tw.Step();
  EXPECT_FALSE(p.Aim().Active());

  // Being dead is a state of its own, not read from health: after this call the player is alive
  // with health still at 0.
  p.Respawn();
  EXPECT_FALSE(p.IsDead());
  EXPECT_EQ(p.gameObject().layer(), kLayerPlayer);
  EXPECT_EQ(p.Health(), 0) << "respawn restores no health";
  EXPECT_EQ(p.PlayerPhysics().SideMove(), -1) << "faces right";
}

TEST(Player, DeveloperKeyCGrantsInvulnerabilityWithoutBlink) {
  TestWorld tw;
  StageFixture f;
  Player& p = *f.player;
  tw.KeyDown(engine::Key::C);
  tw.Step();
  EXPECT_TRUE(p.IsInvulnerable());
  // One frame is already gone: the key grants the full time and the countdown runs within the same
  // step.
  EXPECT_FLOAT_EQ(p.CurrentInvulnerabilityTime(), p.InvulnerabilityDuration - Time::deltaTime());
  EXPECT_FALSE(p.IsBlinking());
}

TEST(Player, ScriptedControlHoldsTheBodyAndOnlyThenMovesIt) {
  TestWorld tw;
  StageFixture f;
  Player& p = *f.player;
  PlayerStateController& sc = p.StateController();
  std::vector<std::string> log;
  p.PlayerPhysics().PlayerStopMove.Add([&] { log.push_back("stay"); });
  p.PlayerPhysics().PlayerStartMove.Add([&] { log.push_back("run"); });
  p.PlayerPhysics().PlayerRotate.Add([&](float) { log.push_back("turn"); });
  const Vec3 before = p.transform().position();
  sc.PlayerStay();
  sc.PlayerRun();
  sc.SetPosition({5, 5, 5});
  sc.PlayerDirection(1);
  EXPECT_EQ(log, (std::vector<std::string>{"turn"})) << "only the turn works outside control";
  EXPECT_EQ(p.transform().position(), before);

  sc.BeginControll();
  EXPECT_TRUE(p.PlayerPhysics().isBlock);
  EXPECT_TRUE(p.PlayerPhysics().IsStop());
  // Drops the earlier turn and whatever BeginControll raised, so the log holds only the scripted
  // calls that follow.
  log.clear();
  sc.PlayerStay();
  sc.PlayerRun();
  sc.SetPosition({5, 5, 5});
  EXPECT_EQ(log, (std::vector<std::string>{"stay", "run"}));
  // Only x and y are taken from the target; the z of 5 is ignored.
  EXPECT_EQ(p.transform().position(), Vec3(5, 5, before.z)) << "keeps its own depth";

  // Under control a press does not aim.
  tw.PointerDown({500, 500});
  tw.Step();
  EXPECT_FALSE(p.Aim().Active());
  sc.EndControll();
  EXPECT_FALSE(p.PlayerPhysics().isBlock);
  EXPECT_FALSE(p.PlayerPhysics().IsStop());
}

TEST(Player, TeleportMovesStopsAndCancelsTheAim) {
  TestWorld tw;
  StageFixture f;
  Player& p = *f.player;
  tw.Step(10);
  tw.PointerDown({500, 500});
  tw.Step();
  // Without an aim running here, the check after the teleport would pass without proving that
  // anything was cancelled.
  ASSERT_TRUE(p.Aim().Active());
  p.PlayerTeleport({3, 4, 0});
  EXPECT_EQ(p.transform().position(), Vec3(3, 4, 0));
  EXPECT_FALSE(p.Aim().Active());
  EXPECT_EQ(p.rigidbody->velocity(), Vec3(0));
}
