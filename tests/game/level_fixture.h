/*
 * Lets a test drive the level flow frame by frame and read back what it did. SetUp creates the
 * world, registers the templates and binds the recorders; Play then saves a progress record, loads
 * the level scene, whose builder wires up handler, level, player and difficulty, and starts the
 * game. Calls the flow makes to the outside land in rec, and callbacks it hands over wait there
 * until the test calls them. The record lives in the fixture, so it carries on across a relaunch.
 * Settings such as stageCount are read when a level scene is built and must be changed before
 * that.
 */
#pragma once
// A headless level scene for the level-flow tests: a build list of a start-up scene,
// numbered level scenes and a repeat scene; small stage templates (start elevator at
// x = -5, end elevator at x = +5, a boss place, a "StarBlink" child); a boss template
// whose death the test decides; and recorders bound to every outside interface the flow calls.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/game/game_events.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/game/level_controll.h"
#include "src/game/scene_load.h"
#include "src/player/player.h"
#include "src/presentation/mirror_flip_camera.h"
#include "src/stage/difficulty.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"

namespace leveltest {

// Stands in for a boss's health: KillBoss sets the flag and the recorder's IsDead reads it.
struct BossMarker : engine::Component {
  bool dead = false;
};

// A stage event that logs its hooks.
struct EventProbe : StageEvent {
  // May stay null, in which case the hooks do nothing. The probe does not own the log, which has
  // to outlive the stage.
  std::vector<std::string>* log = nullptr;
  void CallLoadStage() override { Rec("load"); }
  void CallUpdateStage() override { Rec("update"); }
  void CallLateUpdateStage() override { Rec("late"); }
  void CallUnLoadStage() override { Rec("unload"); }
  void Rec(const char* what) {
    if (log) log->push_back(what);
  }
};

// Index 0 is "Location 11" and index 7 is "Location 18". Templates, the level's stage list and the
// tests all take the name from here, so they cannot drift apart.
inline std::string StageTemplateName(int index) { return "Location " + std::to_string(index + 11); }
inline std::string LevelSceneName(int n) { return "LVL$Forest$" + std::to_string(n); }

class LevelFlowTest : public ::testing::Test {
 protected:
  static constexpr int kMaxHealth = 3;

  struct Recorded {
    std::vector<LevelFinishReport> reports;
    std::vector<std::string> interstitials;
    // One entry for each stage load: whether the camera was mirrored at that moment.
    std::vector<bool> flips;
    // Listeners are added and never removed, so a second death puts its own at index 1 and a test
    // can still call the first.
    std::vector<std::function<void()>> closeListeners;
    std::vector<std::function<void()>> skipListeners;
    std::vector<std::function<void(bool)>> videoCallbacks;
    int winSounds = 0;
    int loseSounds = 0;
    int skipPanelShown = 0;
    int skipPanelHidden = 0;
    int startAttacks = 0;
    int keys = 0;
    int chestRoomOpened = 0;
    int skinStage2 = 0;
    // What a test makes the chest room, the skin catalogue and the dialogue data answer.
    std::function<int()> openNumber;
    std::function<void(int)> setOpenNumber;
    std::function<void()> chestRoomShown;
    std::function<bool(int, int)> hasSkinForOpen;
    std::function<int()> dialogueCount;
    std::function<int(int, int)> findDialogue;
    std::function<void(int)> bossArrival;
  };

  void SetUp() override {
    // The pause and the stage event are static and outlast a single world, so they are reset both
    // before and after each test; otherwise a paused test or a leftover listener would reach the
    // next one.
    Pause::OffPause();
    EventManager::OnStageInited.Clear();
    tw = std::make_unique<engine::TestWorld>();
    RegisterTemplates();
    ConnectRecorders();
  }

  void TearDown() override {
    // The world goes first, while the log and the recorders that its objects use still exist. The
    // static state is reset after that, when no object of this world can change it again.
    tw.reset();
    Pause::OffPause();
    EventManager::OnStageInited.Clear();
  }

  // Start-up scene, level scenes 1..count, the repeat scene.
  void AddScenes(int levelCount) {
    // The order sets the build indices: the menu is 0, level n is n, and the repeat scene is
    // levelCount + 1. With three levels it is 4.
    engine::World& w = tw->world();
    w.AddSceneToBuild("Menu", [](engine::Scene&) {});
    for (int n = 1; n <= levelCount; ++n)
      w.AddSceneToBuild(LevelSceneName(n), [this](engine::Scene&) { BuildLevelScene(); });
    w.AddSceneToBuild("Endless REP", [](engine::Scene&) {});
  }

  void OpenLevel(int n) {
    // Adds the default three levels only to an empty build list, so a test that wants another
    // number calls AddScenes first.
    if (tw->world().sceneCountInBuildSettings() == 0) AddScenes(3);
    ASSERT_TRUE(tw->world().LoadSceneNow(tw->world().BuildIndexOf(LevelSceneName(n))));
  }

  // Opens level n and starts play at the saved stage.
  void Play(int level, int stage = 0) {
    // The record has to be written before the scene loads, since the level takes its starting
    // stage from it.
    StaticGameObserver::SaveProgress(level, stage);
    OpenLevel(level);
    Level()->StartGame();
    // Runs one frame, so the test begins with the stage already in play.
    tw->Step();
  }

  // Restarts the program on the same data folder and opens the saved level's scene.
  void Relaunch(int levelCount = 3) {
    // The new run needs its templates, bindings and build list again. It loads no scene; the
    // caller does that. rec and eventLog are not cleared, so counts from before the relaunch still
    // stand.
    tw->Relaunch();
    RegisterTemplates();
    ConnectRecorders();
    AddScenes(levelCount);
  }

  // These accessors look their object up on each call and give null when a link of the chain is
  // absent. Call them again after a scene change instead of keeping the pointer.
  GameHandler* Handler() const { return GameHandler::Singleton().Get(); }
  BaseLevel* Level() const { return Handler() ? Handler()->Level() : nullptr; }
  ::Player* ThePlayer() const { return Handler() ? Handler()->Player.Get() : nullptr; }
  Stage* CurrentStage() const { return Level() ? Level()->CurrentStage.Get() : nullptr; }
  DifficultyRepository* Difficulty() const { return DifficultyRepository::Instance().Get(); }

  // Puts the player on the end elevator of the current stage.
  void ReachEnd() {
    // Needs a live player and a loaded stage; neither is checked. The arrival is noticed when the
    // next frame runs.
    ThePlayer()->transform().SetPosition(CurrentStage()->endElevator->transform().position());
  }
  void KillBoss() { Level()->Boss->GetComponent<BossMarker>()->dead = true; }
  // Completes the current stage (the boss dies first on the last stage) and runs the frame.
  void CompleteCurrentStage() {
    // The level has a boss only on its last stage. It has to be dead before the player arrives, or
    // the stage would not count as complete.
    if (Level()->Boss) KillBoss();
    ReachEnd();
    tw->Step();
  }
  void Die() {
    // With health at 1 a single hit kills whatever the health was before, and the death takes the
    // ordinary damage path. Setting health to 0 directly would bypass it.
    ThePlayer()->SetHealth(1);
    ThePlayer()->TakeDamage(1);
  }

  static GameFile Saved() { return FileSystem::LoadFile(); }
  // The recorder answers for the dialogue data too.
  void BindDialogues() {
    // Dialogues start unbound, and ConnectRecorders unbinds them again, so a test that relaunches
    // has to call this once more.
    LevelContext::Of().dialogues.Bind(static_cast<IStageDialogues&>(*recorders));
  }

  // At most 8, because just eight stage templates are registered; a ninth would ask for "Location
  // 19".
  int stageCount = 8;
  int difficultyCount = 3;
  std::unique_ptr<engine::TestWorld> tw;
  Recorded rec;
  std::vector<std::string> eventLog;

 private:
  void RegisterTemplates() {
    using engine::SceneObject;
    // Registers all eight whatever stageCount says; a level with fewer stages leaves the rest
    // unused.
    for (int i = 0; i < 8; ++i) {
      engine::Templates::Register(StageTemplateName(i), [this](SceneObject& root) {
        auto* stage = root.AddComponent<Stage>();
        auto place = [&root](const char* name, engine::Vec3 at) {
          SceneObject* o = engine::CreateObject(name, &root);
          o->transform().SetLocalPosition(at);
          return engine::Ref<SceneObject>(o);
        };
        stage->startElevator = place("StartElevator", {-5, 0, 0});
        stage->endElevator = place("EndElevator", {5, 0, 0});
        stage->BossPlace = place("BossPlace", {2, 0, 0});
        place("StarBlink", {0, 3, 0});
        auto* probe = place("Probe", {0, 0, 0})->AddComponent<EventProbe>();
        // Every stage made from a template writes to the same log, so the log shows the unload of
        // one stage and the load of the next in the order they happened.
        probe->log = &eventLog;
        stage->stageEvents.push_back(probe);
      });
    }
    engine::Templates::Register("BossD", [](SceneObject& root) {
      root.AddComponent<BossMarker>();
      root.transform().SetRotation(engine::Euler(0, -90, 0));
    });
  }

  void BuildLevelScene() {
    auto* gh = engine::CreateObject("GameHandler")->AddComponent<GameHandler>();
    auto* level = engine::CreateObject("Level")->AddComponent<LevelControll>();
    auto* player = engine::CreateObject("Player")->AddComponent<::Player>();
    auto* diff = engine::CreateObject("Difficulty")
                     ->AddComponent<DifficultyRepository>(engine::Prefs::Store());
    // Default entries are enough, as the flow tests look at the index and not at what a
    // configuration holds.
    diff->DifficultyConfigs.resize(static_cast<size_t>(difficultyCount));
    player->MaxHealth = kMaxHealth;
    gh->levelControll = level;
    gh->Player = player;
    level->player = player;
    level->bossTemplate = {"BossD"};
    // Stage number i is template i, which lets a test check the stage in play by its name.
    for (int i = 0; i < stageCount; ++i) level->stages.push_back({StageTemplateName(i)});
    // The mirroring the flow asks of the camera, read back at every stage load.
    auto* mirror = engine::CreateObject("Mirror")->AddComponent<MirrorFlipCamera>();
    // The listener holds a Ref, not a plain pointer, so a load raised after the camera is
    // destroyed finds null and records nothing.
    engine::Ref<MirrorFlipCamera> mirrorRef(mirror);
    level->Load.Add([this, mirrorRef] {
      if (MirrorFlipCamera* m = mirrorRef.Get()) rec.flips.push_back(m->flipHorizontal);
    });
  }

  // Every outside part the flow calls, as one recorder.
  struct Recorders final : ILevelServices,
                           IAdLoadingPanel,
                           ISkipLevelPanel,
                           ILevelAudio,
                           IRunStores,
                           IChestRoom,
                           IEnemyRoster,
                           IStageDialogues {
    // Keeps a reference to the fixture's record, so replacing the recorder at a relaunch loses
    // nothing already recorded.
    explicit Recorders(Recorded& r) : rec(r) {}
    Recorded& rec;
    void Event_LevelFinish(const LevelFinishReport& r) override { rec.reports.push_back(r); }
    void ShowInterstitialAd(const std::string& p) override { rec.interstitials.push_back(p); }
    void AddClosePanelListener(std::function<void()> f) override {
      rec.closeListeners.push_back(f);
    }
    void AddSkipLevelListener(std::function<void()> f) override { rec.skipListeners.push_back(f); }
    void ShowSkipLevelPanel() override { ++rec.skipPanelShown; }
    void HideSkipLevelPanel() override { ++rec.skipPanelHidden; }
    void ShowVideo(std::function<void(bool)> cb) override { rec.videoCallbacks.push_back(cb); }
    void PlayWinSound() override { ++rec.winSounds; }
    void PlayLoseSound() override { ++rec.loseSounds; }
    void StartAttackAll() override { ++rec.startAttacks; }
    // A boss without a marker counts as alive.
    bool IsDead(engine::SceneObject& boss) const override {
      auto* m = boss.GetComponent<BossMarker>();
      return m && m->dead;
    }
    int KeysCount() const override { return rec.keys; }
    int SkinStage2() const override { return rec.skinStage2; }
    void SetChestRoomActiveWithDelay(bool, float) override {
      // Counts the call whatever its arguments are, then runs the test's hook if it set one.
      ++rec.chestRoomOpened;
      if (rec.chestRoomShown) rec.chestRoomShown();
    }
    // A question the test has left unanswered gets a neutral reply: 0 here, false for a skin, and
    // -1 for a dialogue that is not found.
    int OpenNumber() const override { return rec.openNumber ? rec.openNumber() : 0; }
    void SetOpenNumber(int v) override {
      if (rec.setOpenNumber) rec.setOpenNumber(v);
    }
    bool HasSkinForOpen(int level, int stage) const override {
      return rec.hasSkinForOpen && rec.hasSkinForOpen(level, stage);
    }
    int StageDialogueCount() const override { return rec.dialogueCount ? rec.dialogueCount() : 0; }
    int FindStageDialogue(int level, int stage) const override {
      return rec.findDialogue ? rec.findDialogue(level, stage) : -1;
    }
    void StartBossArrival(BaseLevel&, int entry) override {
      if (rec.bossArrival) rec.bossArrival(entry);
    }
  };
  std::unique_ptr<Recorders> recorders;

  void ConnectRecorders() {
    // Destroys the previous recorder, so each interface below has to be bound again to the new
    // one.
    recorders = std::make_unique<Recorders>(rec);
    LevelContext& h = LevelContext::Of();
    // One object plays all the parts; the cast picks the interface that each binding expects.
    h.services.Bind(static_cast<ILevelServices&>(*recorders));
    h.adPanel.Bind(static_cast<IAdLoadingPanel&>(*recorders));
    h.skipPanel.Bind(static_cast<ISkipLevelPanel&>(*recorders));
    h.audio.Bind(static_cast<ILevelAudio&>(*recorders));
    h.stores.Bind(static_cast<IRunStores&>(*recorders));
    h.chestRoom.Bind(static_cast<IChestRoom&>(*recorders));
    StageContext::Of().enemies.Bind(static_cast<IEnemyRoster&>(*recorders));
    // The dialogue data counts as wired only where a test says what it holds.
    h.dialogues.Unbind();
  }
};

}  // namespace leveltest
