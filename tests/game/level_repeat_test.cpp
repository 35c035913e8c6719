// The endless repeat level: the draw of a stage set and a boss for every run, never the
// last run's, persisted across restarts, and the run's look.

#include "src/game/level_repeat.h"

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/settings_store.h"
#include "engine/render/render_settings.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/game/game_events.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/player/player.h"
#include "src/stage/difficulty.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"

using namespace engine;

namespace {

// Both ends of the range count: 0 to 4 without 1 and 3 leaves 0, 2 and 4, each due about a third
// of the 3000 draws.
TEST(RandomWithExclusion, UniformOverWhatIsLeft) {
  std::mt19937_64 random(7);
  struct Case {
    int start, end;
    std::vector<int> exclude;
    std::vector<int> allowed;
  } cases[] = {{0, 4, {1, 3}, {0, 2, 4}}, {0, 3, {0}, {1, 2, 3}}, {0, 3, {3}, {0, 1, 2}},
               {2, 5, {2, 5}, {3, 4}},    {0, 1, {1}, {0}},       {0, 2, {}, {0, 1, 2}}};
  for (const Case& c : cases) {
    std::map<int, int> seen;
    const int draws = 3000;
    for (int i = 0; i < draws; ++i)
      ++seen[LevelRepeat::GetRandomWithExclusion(random, c.start, c.end, c.exclude)];
    // The size is compared before the loop below, because seen[v] would insert a zero count for a
    // value that was never drawn and so change the size.
    ASSERT_EQ(seen.size(), c.allowed.size()) << c.start << ".." << c.end;
    for (int v : c.allowed) {
      double share = static_cast<double>(seen[v]) / draws;
      // With three values left, one share strays by about 0.009 (one standard deviation over 3000
      // draws), so 0.05 leaves room for chance but still shows a value that is skipped or
      // favoured.
      EXPECT_NEAR(share, 1.0 / static_cast<double>(c.allowed.size()), 0.05) << v;
    }
  }
  EXPECT_EQ(LevelRepeat::GetRandomWithExclusion(random, 0, 0, {0}), 0) << "nothing left: the start";
}

class RepeatLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pause is static and not part of the test world, so it is cleared on both sides of a test
    // to keep one test's pause out of the next.
    Pause::OffPause();
    tw = std::make_unique<TestWorld>();
    Register();
  }
  void TearDown() override {
    tw.reset();
    Pause::OffPause();
  }

  // Kept apart from SetUp because a test that relaunches the game must register the templates, the
  // scenes and the name panel again before it can open a scene.
  void Register() {
    for (int i = 0; i < 8; ++i)
      Templates::Register("Location " + std::to_string(21 + i), [](SceneObject& root) {
        auto* stage = root.AddComponent<Stage>();
        SceneObject* end = CreateObject("EndElevator", &root);
        end->transform().SetLocalPosition({5, 0, 0});
        stage->endElevator = end;
      });
    for (const char* b : {"BossA", "BossB", "BossC"}) Templates::Register(b, [](SceneObject&) {});
    World& w = tw->world();
    w.AddSceneToBuild("Menu", [](Scene&) {});
    w.AddSceneToBuild("LVL$Forest$1", [](Scene&) {});
    // The lambda reads the fixture's counts when the scene loads, not when it is registered. A
    // test may therefore change sets or bosses after SetUp, as long as it does so before Open.
    w.AddSceneToBuild("Endless REP", [this](Scene&) { BuildRepeatScene(); });
    nameRecorder.names = &names;
    LevelContext::Of().levelInfo.Bind(nameRecorder);
  }

  void BuildRepeatScene() {
    auto* gh = CreateObject("GameHandler")->AddComponent<GameHandler>();
    auto* level = CreateObject("Level")->AddComponent<LevelRepeat>();
    auto* player = CreateObject("Player")->AddComponent<::Player>();
    CreateObject("Difficulty")
        ->AddComponent<DifficultyRepository>(engine::Prefs::Store())
        ->DifficultyConfigs.resize(2);
    player->MaxHealth = 3;
    gh->levelControll = level;
    gh->Player = player;
    level->player = player;
    // Set s starts at location 21 + s, so set 0 holds 21 to 24 and set 1 holds 22 to 25. The sets
    // overlap, yet their first stages differ and so do their last ones, which lets a test tell the
    // sets apart by either name. Fog colour and scheme name also differ per set.
    for (int s = 0; s < sets; ++s) {
      LevelParams p{.LevelMenuBackground = "menu" + std::to_string(s),
                    .FogColor = Color::FromHex(0x101010u * static_cast<unsigned>(s + 1)),
                    .StageColorScheme = "Scheme" + std::to_string(s)};
      for (int i = 0; i < stagesPerSet; ++i)
        p.Stages.push_back({"Location " + std::to_string(21 + (s + i) % 8)});
      level->levelStages.push_back(p);
    }
    // Index 2 gives "BossC", the last boss template registered, so bosses must not go above 3.
    for (int b = 0; b < bosses; ++b)
      level->bosses.push_back({std::string("Boss") + static_cast<char>('A' + b)});
  }

  // Opens the repeat scene at the saved progress and starts play.
  void Open() {
    ASSERT_TRUE(tw->world().LoadSceneNow(tw->world().BuildIndexOf("Endless REP")));
    Level()->StartGame();
    tw->Step();
  }
  // Looked up anew on each call, because every load of the repeat scene builds another
  // LevelRepeat. Returns null when there is no handler or its level is of another type.
  LevelRepeat* Level() const {
    GameHandler* gh = GameHandler::Singleton().Get();
    return gh ? dynamic_cast<LevelRepeat*>(gh->Level()) : nullptr;
  }
  // Finishes the run's last stage and lets the completion event reload the scene.
  void WinRun() {
    LevelRepeat& level = *Level();
    // Moving straight to the last index spares playing the earlier stages; finishing that one ends
    // the run.
    level.CurrStageNumber = static_cast<int>(level.GetStages().size()) - 1;
    level.StageFinish(false);
    tw->StepSeconds(2.5);
    // From here on the level is fetched through Level() again, since the reference above belongs
    // to the scene that was replaced.
    ASSERT_TRUE(Level()) << "the repeat scene is loaded again";
    // The reloaded scene may already be in play, so the game is started only when no stage is up.
    if (!Level()->CurrentStage) Level()->StartGame();
    tw->Step();
  }
  struct Run {
    int set, boss, level;
  };
  Run Current() const {
    return {LevelRepeat::StageLevelIdx(), LevelRepeat::BossIdx(), Level()->GetNumLevel()};
  }

  // BuildRepeatScene reads these three counts at each load, so a change takes effect with the next
  // one.
  int sets = 3;
  int bosses = 3;
  int stagesPerSet = 4;
  std::unique_ptr<TestWorld> tw;
  std::vector<int> names;
  // Keeps each level number sent to the panel, in order. It writes through a pointer to the
  // fixture's list, which Register must set before binding it.
  struct NameRecorder final : ILevelInfoPanel {
    std::vector<int>* names = nullptr;
    void SetNameLevel(int n) override { names->push_back(n); }
  } nameRecorder;
};

TEST_F(RepeatLevelTest, TheFirstDrawNeverTakesTheLastEntries) {
  for (int attempt = 0; attempt < 12; ++attempt) {
    // Without the two saved indices each Open counts as a first draw. A uniform draw over three
    // entries would miss the last one in all twelve attempts with a chance of only (2/3)^12, about
    // 0.8 percent.
    Prefs::DeleteKey(LevelRepeat::StageLevelIdxKey);
    Prefs::DeleteKey(LevelRepeat::BossIdxKey);
    Open();
    EXPECT_LT(LevelRepeat::StageLevelIdx(), sets - 1);
    EXPECT_LT(LevelRepeat::BossIdx(), bosses - 1);
  }
}

TEST_F(RepeatLevelTest, EveryRunDrawsAnotherSetAndBossAndCountsLevelsOn) {
  StaticGameObserver::SaveProgress(9, 0);
  Open();
  ASSERT_EQ(names, std::vector<int>{9}) << "shown with the number after the last numbered level";
  Run before = Current();
  for (int run = 0; run < 8; ++run) {
    WinRun();
    Run now = Current();
    EXPECT_NE(now.set, before.set) << "run " << run;
    EXPECT_NE(now.boss, before.boss) << "run " << run;
    EXPECT_EQ(now.level, before.level + 1);
    EXPECT_EQ(BaseLevel::PrevStageLevelIdx(), before.set) << "the progress bar's previous set";
    EXPECT_EQ(BaseLevel::GetPrevLevelBosses().back(),
              std::string("Boss") + static_cast<char>('A' + before.boss));
    // The run's look and stages follow the draw.
    LevelRepeat& level = *Level();
    EXPECT_EQ(level.StageColorScheme, "Scheme" + std::to_string(now.set));
    EXPECT_EQ(level.bossTemplate.name, std::string("Boss") + static_cast<char>('A' + now.boss));
    // Set 2, for example, must open with "Location 23", in line with how BuildRepeatScene numbers
    // the stages.
    EXPECT_EQ(level.GetStages()[0].name, "Location " + std::to_string(21 + now.set % 8));
    EXPECT_EQ(RenderSettings::fogColor(), level.levelStages[static_cast<size_t>(now.set)].FogColor);
    before = now;
  }
}

// No seed is needed here: the first draw may not take set 1, and each later one may not take the
// set just played, so a single choice is left each time.
TEST_F(RepeatLevelTest, TwoStageSetsAlternate) {
  sets = 2;
  bosses = 2;
  Open();
  std::vector<int> seen{LevelRepeat::StageLevelIdx()};
  for (int run = 0; run < 4; ++run) {
    WinRun();
    seen.push_back(LevelRepeat::StageLevelIdx());
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 1, 0})) << "the first draw excludes the last set";
}

TEST_F(RepeatLevelTest, StagesInsideARunKeepTheDrawAndALostRunResumesAtItsFirstStage) {
  StaticGameObserver::SaveProgress(12, 0);
  Open();
  Run drawn = Current();
  LevelRepeat& level = *Level();
  level.StageFinish(false);
  // The level number stays at 12 while the stage moves to 1: a run counts as one level, however
  // many stages it has.
  EXPECT_EQ(FileSystem::LoadFile(), (GameFile{12, 1}));
  EXPECT_EQ(LevelRepeat::StageLevelIdx(), drawn.set) << "a finished stage does not redraw";
  tw->StepSeconds(2.5);

  // Dead, and the game closed.
  Player* p = GameHandler::Singleton()->Player.Get();
  p->SetHealth(0);
  // The relaunch replaces the world, so level and p must not be used below; the checks fetch
  // everything again.
  tw->Relaunch();
  Register();
  Open();
  EXPECT_EQ(Level()->GetNumLevel(), 12);
  EXPECT_EQ(Level()->CurrStageNumber, 0) << "the run starts over";
  EXPECT_EQ(GameHandler::Singleton()->Player->Health(), 3);
  EXPECT_EQ(LevelRepeat::StageLevelIdx(), drawn.set);
  EXPECT_EQ(LevelRepeat::BossIdx(), drawn.boss);
}

// The run's last stage is reported with its own location, although the next run's stage
// set is drawn (and becomes the level's) before the report goes out.
TEST_F(RepeatLevelTest, TheLastStageOfARunIsReportedWithTheLocationJustPlayed) {
  struct Reports final : ILevelServices {
    std::vector<LevelFinishReport> list;
    void Event_LevelFinish(const LevelFinishReport& r) override { list.push_back(r); }
  } services;
  std::vector<LevelFinishReport>& reports = services.list;
  Open();
  // Bound only after Open, so the list holds just what is reported from here on.
  LevelContext::Of().services.Bind(static_cast<ILevelServices&>(services));
  LevelRepeat& level = *Level();
  const int last = static_cast<int>(level.GetStages().size()) - 1;
  level.CurrStageNumber = last;
  // Makes the last stage the one in play; changing the number alone would leave the stage opened
  // by Open in place.
  level.RestartStage();
  // A copy, because the entry at this index belongs to another set once the stage is finished.
  const std::string played = level.GetStages()[static_cast<size_t>(last)].name;
  level.StageFinish(false);
  ASSERT_NE(level.GetStages()[static_cast<size_t>(last)].name, played)
      << "the next run's set is drawn";
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].result, "win");
  // Reported stages count from 1: index 3 of the four stages goes out as 4.
  EXPECT_EQ(reports[0].numStage, last + 1);
  EXPECT_EQ(reports[0].location, GameHandler::ParseLocation(played));
  LevelContext::Of().services.Unbind();
}

}  // namespace
