// The shipped level scene driven the way a player does it: taps on the controls where
// they are drawn, a death, the failure panel and its close control.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/input.h"
#include "engine/platform/strings.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

#include "src/content/level_scene.h"
#include "src/economy/player_profile.h"
#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/enemy_controll.h"
#include "src/enemies/enemy/warning_attack_enemy_ui.h"
#include "src/game/base_level.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/game/scene_load.h"
#include "src/narrative/dialogue.h"
#include "src/player/player.h"
#include "src/stage/difficulty.h"
#include "src/stage/stage.h"
#include "src/ui/level_info_ui.h"
#include "src/ui/level_interface.h"
#include "src/ui/menu_ui.h"

#include "tests/panels/panel_fixture.h"

namespace panels {
namespace {

using engine::SceneObject;
using Game::UI::FindObjectNamed;

class ScriptedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Pause::OffPause();
    Menu::LoadingScreen::IsShown = false;
    tw = std::make_unique<engine::TestWorld>();
    content::LoadGameContent(tw->world());
  }
  void TearDown() override {
    Game::UI::SetDeveloperDisplays(false);
    tw.reset();
    Pause::OffPause();
  }

  // Opens the saved level through the start-up scene.
  void Launch(int level, int stage) {
    StaticGameObserver::SaveProgress(level, stage);
    ASSERT_TRUE(tw->world().LoadSceneNow(0));
    tw->Step(3);
    ASSERT_TRUE(Level());
  }
  // A tap in the middle of the named control, as drawn on the screen.
  void Tap(const char* name) {
    SceneObject* o = FindObjectNamed(name);
    ASSERT_TRUE(o && o->activeInHierarchy()) << name << " is not on the screen";
    engine::Vec2 at = o->GetComponent<engine::ui::RectTransform>()->screenRect().center();
    tw->PointerDown(at);
    tw->Step();
    tw->PointerUp(at);
    tw->Step();
  }
  bool Shown(const char* name) const {
    SceneObject* o = FindObjectNamed(name);
    return o && o->activeInHierarchy();
  }
  BaseLevel* Level() const {
    GameHandler* g = GameHandler::Singleton().Get();
    return g ? g->Level() : nullptr;
  }
  ::Player* ThePlayer() const { return GameHandler::Singleton()->Player.Get(); }
  // Taps the field and types `text` into it, as the keyboard does.
  void Type(const char* field, const char* text) {
    Tap(field);
    engine::Input::QueueText(text);
    tw->Step();
  }

  std::unique_ptr<engine::TestWorld> tw;
};

TEST_F(ScriptedRunTest, DeathFailurePanelCloseControlAndTheLevelBackAtItsFirstStage) {
  Launch(1, 3);
  EXPECT_TRUE(Pause::IsPause()) << "the scene opens paused on the start screen";
  EXPECT_FALSE(Level()->CurrentStage);
  EXPECT_FALSE(Shown("PauseButton"));
  EXPECT_FALSE(FindObjectNamed("FPS")) << "developer displays only with --dev";
  EXPECT_FALSE(FindObjectNamed("DeveloperPanels"));
  tw->StepSeconds(2.0);  // past the loading screen
  EXPECT_EQ(FindObjectNamed("CurrLvlAndStage")->GetComponent<engine::ui::Text>()->text(), "1.4")
      << "the start screen shows the stage Play opens";
  Tap("Play");
  ASSERT_TRUE(Level()->CurrentStage);
  EXPECT_EQ(Level()->CurrStageNumber, 3);
  EXPECT_FALSE(Pause::IsPause());
  EXPECT_FALSE(Shown("MenuPanel"));
  EXPECT_TRUE(Shown("PauseButton"));
  tw->StepSeconds(1.0);
  EXPECT_FALSE(engine::ui::EventSystem::IsPointerOverGameObject(
      FindObjectNamed("settingsButton")
          ->GetComponent<engine::ui::RectTransform>()
          ->screenRect()
          .center()))
      << "the gear, faded out for play, leaves its spot to the aim";

  // Seven icons for the eight stages; the last waits with the boss unless a skin is due.
  SceneObject* icons = FindObjectNamed("IconStage");
  ASSERT_TRUE(icons);
  std::vector<Game::UI::StageIconUI*> shown;
  for (const auto& c : icons->children())
    if (c->activeSelf() && !c->IsDestroyed())
      shown.push_back(c->GetComponent<Game::UI::StageIconUI>());
  ASSERT_EQ(shown.size(), 7u);
  const Game::UI::StageIconUI* last = shown.back();
  EXPECT_EQ(last->additionalIcon->sprite(),
            last->stageIconParams.Skin ? last->skinSprite : last->bossSprite);

  tw->StepSeconds(1.0);
  ThePlayer()->StopInvulnerability();
  ThePlayer()->SetHealth(1);
  ThePlayer()->TakeDamage(1);
  ASSERT_TRUE(ThePlayer()->IsDead());
  tw->StepSeconds(1.9);
  EXPECT_FALSE(Shown("panel"));
  tw->StepSeconds(0.2);
  EXPECT_TRUE(Shown("panel")) << "the failure panel two seconds after the death";
  EXPECT_TRUE(Shown("SkipLevelButton"));
  EXPECT_TRUE(Shown("ContinueButton"));
  EXPECT_FALSE(Shown("ClosePanelButton"));
  EXPECT_FALSE(Shown("StagesCountPanel"));
  tw->StepSeconds(2.0);
  EXPECT_TRUE(Shown("ClosePanelButton")) << "the close control two seconds later";

  Tap("ClosePanelButton");
  tw->Step(3);
  EXPECT_TRUE(GameHandler::Singleton()->EventHandler().events().empty())
      << "no failure event left queued";
  EXPECT_FALSE(Shown("panel"));
  EXPECT_TRUE(Shown("StagesCountPanel"));
  EXPECT_EQ(Level()->CurrStageNumber, 0);
  ASSERT_TRUE(Level()->CurrentStage);
  EXPECT_EQ(Level()->CurrentStage->gameObject().name(), Level()->GetStages()[0].name + "(Clone)");
  int savedLevel = 0, savedStage = -1;
  StaticGameObserver::LoadStartProgress(savedLevel, savedStage);
  EXPECT_EQ(savedLevel, 1);
  EXPECT_EQ(savedStage, 0);
  EXPECT_EQ(ThePlayer()->Health(), ThePlayer()->MaxHealth);
}

TEST_F(ScriptedRunTest, PauseControlEscapeAndFocusLossOpenTheMenuAndPlayResumesTheSameStage) {
  int progressLevel = -1, progressStage = -1;
  Launch(2, 4);
  struct ProgressRecorder final : ILevelProgressBar {
    int* level = nullptr;
    int* stage = nullptr;
    void UpdateLevelProgress(int l, int s) override {
      *level = l;
      *stage = s;
    }
  } progress;
  progress.level = &progressLevel;
  progress.stage = &progressStage;
  LevelContext::Of().progressBar.Bind(progress);
  tw->StepSeconds(2.0);
  Tap("Play");
  engine::Ref<Stage> stage = Level()->CurrentStage;
  ASSERT_TRUE(stage);

  tw->StepSeconds(1.0);
  auto* gear = FindObjectNamed("settingsButton")->GetComponent<engine::ui::Image>();
  Tap("PauseButton");
  tw->StepSeconds(0.5);
  EXPECT_TRUE(Shown("MenuPanel"));
  EXPECT_TRUE(Pause::IsPause());
  EXPECT_FALSE(Shown("PauseButton"));
  // The pause menu, not the start screen again: no shops mid-stage, no gear.
  EXPECT_FALSE(Shown("SkinShopPanel"));
  EXPECT_EQ(gear->drawColor().a, 0.0f);
  EXPECT_EQ(progressLevel, 1) << "the progress bar gets the level number - 1";
  EXPECT_EQ(progressStage, 4);
  Tap("Play");
  EXPECT_FALSE(Pause::IsPause());
  EXPECT_EQ(Level()->CurrentStage.Get(), stage.Get()) << "resuming does not reload the stage";

  tw->KeyDown(engine::Key::Escape);
  tw->Step();
  EXPECT_TRUE(Shown("MenuPanel"));
  tw->KeyDown(engine::Key::Escape);
  tw->Step();
  EXPECT_FALSE(Shown("MenuPanel"));

  tw->runtime().SetApplicationFocus(false);
  tw->Step();
  EXPECT_TRUE(Shown("MenuPanel"));
  EXPECT_TRUE(Pause::IsPause());
}

// The warning arrows of the composed scene switch on with the stage's fight and off, every
// arrow gone, when the stage completes.
TEST_F(ScriptedRunTest, WarningArrowsComeWithTheFightAndGoWhenTheStageCompletes) {
  Launch(1, 2);
  tw->StepSeconds(2.0);
  Tap("Play");
  tw->StepSeconds(5.0);
  WarningAttackEnemyUI* ui = WarningAttackEnemyUI::Instance();
  ASSERT_TRUE(ui);
  EXPECT_TRUE(ui->Active()) << "the fight has started";
  Game::Enemy::EnemyControll* registry = Game::Enemy::EnemyControll::Singleton();
  ASSERT_TRUE(registry && !registry->GetArray().empty());
  Game::Enemy::Enemy* far = registry->GetArray().front();
  far->transform().SetPosition(far->transform().position() + engine::Vec3(400, 0, 0));
  far->attackTarget.StartAttack();
  tw->Step();
  ASSERT_FALSE(ui->Icons().empty()) << "an attacker far off the screen is warned about";
  std::vector<engine::Ref<SceneObject>> arrows(ui->Icons().begin(), ui->Icons().end());
  Level()->StageFinish(false);
  tw->Step(2);
  EXPECT_TRUE(ui->Icons().empty());
  EXPECT_FALSE(ui->Active());
  for (const auto& a : arrows) EXPECT_FALSE(a);
}

// The shipped scene's enemies wait a start delay drawn from the difficulty's range; the
// level's boss starts at once and charges at the scene's own attack speed.
TEST_F(ScriptedRunTest, EnemiesDrawTheirStartDelayFromTheDifficultyAndTheBossHasNone) {
  Launch(1, 7);
  tw->StepSeconds(2.0);
  Tap("Play");
  DifficultyRepository* d = DifficultyRepository::Instance().Get();
  ASSERT_TRUE(d);
  const DifficultyConfig& config =
      d->DifficultyConfigs[static_cast<size_t>(d->CurrentDifficultyConfig())];
  ASSERT_LT(config.StartAttackDelay.x, config.StartAttackDelay.y);
  SceneObject* boss = Level()->Boss.Get();
  ASSERT_TRUE(boss);
  std::vector<float> delays;
  for (Game::Enemy::Enemy* e : engine::FindObjectsOfType<Game::Enemy::Enemy>()) {
    if (e->gameObject().name().rfind("Boss", 0) == 0)
      continue;  // the fighting and the talking boss
    delays.push_back(e->attackTarget.StartAttackDelay);
    EXPECT_GE(e->attackTarget.StartAttackDelay, config.StartAttackDelay.x)
        << e->gameObject().name();
    EXPECT_LE(e->attackTarget.StartAttackDelay, config.StartAttackDelay.y)
        << e->gameObject().name();
  }
  ASSERT_GE(delays.size(), 2u);
  EXPECT_NE(*std::min_element(delays.begin(), delays.end()),
            *std::max_element(delays.begin(), delays.end()))
      << "drawn for each enemy, not one value for all";

  const Game::Enemy::Enemy* fighter = boss->GetComponent<Game::Enemy::Enemy>();
  ASSERT_TRUE(fighter);
  ASSERT_GT(Level()->BossAttackSpeed, 0.0f);
  ASSERT_NE(Level()->BossAttackSpeed, config.AttackSpeed)
      << "the scene's speed differs from the difficulty's";
  EXPECT_EQ(fighter->attackTarget.StartAttackDelay, 0.0f);
  EXPECT_EQ(fighter->attackTarget.speedAttack, Level()->BossAttackSpeed);
}

// The authored shortest time of the loading screen, as the shipped scene carries it.
float AuthoredLoadingTime() {
  const float authored = Game::UI::LoadShippedLoadingScreenSettings().LoadingScreenDuration;
  const auto screens = engine::FindObjectsOfType<Menu::LoadingScreen>();
  EXPECT_EQ(screens.size(), 1u);
  for (const Menu::LoadingScreen* s : screens)
    EXPECT_EQ(s->LoadingScreenDuration, authored) << "the scene takes the authored time";
  return authored;
}

TEST_F(ScriptedRunTest,
       LoadingScreenCoversOnlyTheFirstLevelSceneOfTheRunAndDevDisplaysComeWithTheFlag) {
  Game::UI::SetDeveloperDisplays(true);
  Launch(1, 0);
  Game::UI::SetDeveloperDisplays(false);
  EXPECT_TRUE(Shown("FPS"));
  EXPECT_TRUE(Shown("ErrorLog"));
  EXPECT_TRUE(Shown("FrameTimes"));
  const float duration = AuthoredLoadingTime();
  ASSERT_GE(duration, 0.2f) << "this test needs a loading time it can see";
  tw->StepSeconds(duration - 0.1f);
  EXPECT_TRUE(Shown("LoadingScreenPanel"));
  tw->StepSeconds(0.2);
  EXPECT_FALSE(Shown("LoadingScreenPanel"));
  ASSERT_TRUE(tw->world().LoadSceneNow(tw->world().activeScene().buildIndex()));
  tw->Step();
  EXPECT_FALSE(Shown("LoadingScreenPanel"));
}

// The desktop game draws the loading screen before any scene exists (the boot screen);
// the level scene's own screen takes over from it, and the time it was up counts
// towards the shortest time the screen shows: a load that took longer than that shows
// the start screen as soon as it is built.
TEST_F(ScriptedRunTest, TheBootLoadingScreenHandsOverAndItsTimeCountsTowardsTheDuration) {
  const float duration = Game::UI::LoadShippedLoadingScreenSettings().LoadingScreenDuration;
  ASSERT_GE(duration, 0.2f) << "this test needs a loading time it can see";
  struct Case {
    float bootUpFor;  // seconds the boot screen stood before the level scene was built
    bool shownAfterBuild;
  } cases[] = {{0.5f * duration, true}, {duration + 1.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bootUpFor);
    Menu::LoadingScreen::IsShown = false;
    Game::UI::ShowBootLoadingScreen();
    SceneObject* boot = FindObjectNamed("BootLoadingScreen");
    ASSERT_TRUE(boot && boot->activeInHierarchy());
    Menu::LoadingScreen::BootShownAt -= c.bootUpFor;
    // Building the scene takes real time too, which counts as the boot screen's.
    const double buildStart = Menu::LoadingScreen::Clock();
    Launch(1, 0);
    tw->Step();
    const double building = Menu::LoadingScreen::Clock() - buildStart;
    EXPECT_EQ(AuthoredLoadingTime(), duration);
    EXPECT_EQ(FindObjectNamed("BootLoadingScreen"), nullptr);
    if (c.shownAfterBuild && c.bootUpFor + building > duration - 0.05)
      std::printf("the build took %.2f s: the screen's time ran out meanwhile\n", building);
    else
      EXPECT_EQ(Shown("LoadingScreenPanel"), c.shownAfterBuild);
    // Without the boot screen's time it would stay up for the whole duration.
    tw->StepSeconds(0.5f * duration + 0.05f);
    EXPECT_FALSE(Shown("LoadingScreenPanel"));
  }
}

// Every label of the level scene and of the objects kept across scenes (shown or hidden:
// the settings, failure, new-skin and chest-room panels among them) is rasterised while
// the scene is built, so laying any of them out as a frame draws it adds no glyph.
TEST_F(ScriptedRunTest, EveryLabelIsRasterisedWhenTheLevelSceneIsBuilt) {
  // On a phone's screen, where the glyphs are largest.
  engine::Screen::SetSize(2532, 1170);
  Launch(1, 0);
  engine::ui::Font& font = engine::ui::Font::Default();
  EXPECT_LT(font.atlasFill(), 0.9f) << "room is left for the texts set later";
  engine::World& world = tw->world();
  size_t labels = 0;
  std::string unprepared;
  for (engine::Scene* scene : {&world.activeScene(), &world.persistentScene()})
    for (const auto& root : scene->roots())
      for (engine::ui::Text* t : root->GetComponentsInChildren<engine::ui::Text>(true)) {
        const size_t glyphs = font.cachedGlyphCount();
        t->Layout();
        if (font.cachedGlyphCount() != glyphs)
          unprepared += t->gameObject().name() + " \"" + t->text() + "\"; ";
        ++labels;
      }
  EXPECT_GT(labels, 50u);
  EXPECT_EQ(unprepared, "");
  engine::Screen::SetSize(1920, 1080);
}

// The level scene rasterises the lines of its boss exchange while it is built, in every
// language: the exchange's first showing adds no glyph to the atlas, even when the
// language was changed on the start screen after the build.
TEST_F(ScriptedRunTest, TheBossExchangeShowsWithoutRasterisingInEitherLanguage) {
  const std::string built = engine::Strings::Language();
  for (const std::string& language : engine::Strings::Languages()) {
    SCOPED_TRACE(language);
    Menu::LoadingScreen::IsShown = false;
    Launch(1, 0);
    ASSERT_TRUE(engine::Strings::SetLanguage(language));
    tw->StepSeconds(AuthoredLoadingTime() + 0.1f);
    Tap("Play");
    engine::ui::Font& font = engine::ui::Font::Default();
    const size_t glyphs = font.cachedGlyphCount();
    const uint64_t generation = font.atlasGeneration();
    bool talked = false;
    for (int frame = 0; frame < 60 * 20 && !(talked && !Level()->CurrentDialogue); ++frame) {
      tw->Step();
      talked = talked || Level()->CurrentDialogue;
      ASSERT_EQ(font.cachedGlyphCount(), glyphs) << "frame " << frame;
    }
    EXPECT_TRUE(talked) << "the first stage opens with the boss's exchange";
    EXPECT_EQ(font.atlasGeneration(), generation);
    engine::Strings::SetLanguage(built);
  }
}

// With --dev, the panels in the lower right corner give 500 coins, jump to a stage and a
// level and set the difficulty by its shown number; typed text reaches them through the
// fields.
TEST_F(ScriptedRunTest, DeveloperPanelsJumpToAStageAndALevelAndSetTheDifficulty) {
  Game::UI::SetDeveloperDisplays(true);
  Launch(1, 2);
  tw->StepSeconds(2.0);
  ASSERT_TRUE(Shown("DeveloperPanels"));
  Tap("Play");
  ASSERT_TRUE(Level()->CurrentStage);

  PlayerProfile& profile = *GameHandler::Singleton()->PlayerProfile;
  const int coins = profile.SoftCoins();
  Tap("MoneyButton");
  EXPECT_EQ(profile.SoftCoins(), coins + 500) << "the developer coin button";
  EXPECT_EQ(FindObjectNamed("CoinsText")->GetComponent<engine::ui::Text>()->text(),
            std::to_string(coins + 500));

  DifficultyRepository* difficulty = DifficultyRepository::Instance().Get();
  ASSERT_TRUE(difficulty);
  ASSERT_GE(difficulty->DifficultyConfigs.size(), 3u);
  Type("difficultyInputField", "3");
  Tap("set");
  EXPECT_EQ(difficulty->CurrentDifficultyConfig(), 2)
      << "the field takes the number the panel shows";
  Tap("difficultyInputField");
  engine::Input::QueueKey(engine::Key::Backspace);
  tw->Step();
  Tap("set");
  EXPECT_EQ(difficulty->CurrentDifficultyConfig(), 2) << "an emptied field changes nothing";

  Type("stageInput", "5x");
  EXPECT_EQ(FindObjectNamed("stageInput")->GetComponent<engine::ui::InputField>()->text(), "5");
  Tap("goStage");
  EXPECT_EQ(Level()->CurrStageNumber, 5);
  tw->Step();
  ASSERT_TRUE(Level()->CurrentStage);
  EXPECT_EQ(Level()->CurrentStage->gameObject().name(), Level()->GetStages()[5].name + "(Clone)");
  EXPECT_EQ(FindObjectNamed("CurrLvlAndStage")->GetComponent<engine::ui::Text>()->text(), "1.6");
  EXPECT_EQ(FindObjectNamed("CurrConfig")->GetComponentInChildren<engine::ui::Text>()->text(), "3")
      << "the new stage shows the difficulty set before it";
  EXPECT_EQ(engine::FindObjectsOfType<Stage>().size(), 1u) << "the stage left behind is unloaded";

  // A jump to a level saves it at its first stage and opens its scene.
  Type("levelInput", "2");
  Tap("goLevel");
  tw->Step(3);
  const std::optional<::Level> second = SceneLoad::FindLevel(2);
  ASSERT_TRUE(second);
  EXPECT_EQ(tw->world().activeScene().name(), second->FullName);
  int savedLevel = 0, savedStage = -1;
  StaticGameObserver::LoadStartProgress(savedLevel, savedStage);
  EXPECT_EQ(savedLevel, 2);
  EXPECT_EQ(savedStage, 0);
  EXPECT_TRUE(Shown("DeveloperPanels")) << "every level scene of a --dev run has them";
}

// The displays of play keep to three groups along the top edge (left corner, centre, right
// corner) that never meet, and the developer displays keep to the bottom corners, on a
// 16:9 screen, a 19.5:9 phone and a 4:3 tablet: the rest of the room stays in view.
TEST_F(ScriptedRunTest, DisplaysOfPlayKeepToTheTopBandInGroupsThatNeverMeetOnEveryAspect) {
  using engine::ui::Rect;
  Game::UI::SetDeveloperDisplays(true);
  for (auto [w, h] : {std::pair{1440, 1080}, std::pair{1920, 1080}, std::pair{2340, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    engine::Screen::SetSize(w, h);
    Launch(1, 0);
    ASSERT_TRUE(Game::UI::StartPlayFromMenu());
    tw->Step(2);
    for (const char* shown : {"KeysPanel", "BossBar"}) FindObjectNamed(shown)->SetActive(true);
    tw->Step();

    auto rectOf = [](SceneObject* o) {
      return o->GetComponent<engine::ui::RectTransform>()->screenRect();
    };
    auto rectsOf = [&](std::initializer_list<const char*> names) {
      std::vector<std::pair<std::string, Rect>> out;
      for (const char* n : names) {
        SceneObject* o = FindObjectNamed(n);
        EXPECT_TRUE(o && o->activeInHierarchy()) << n;
        if (o) out.emplace_back(n, rectOf(o));
      }
      return out;
    };
    std::vector<std::vector<std::pair<std::string, Rect>>> groups = {
        rectsOf({"Health", "Coins", "KeysPanel"}),
        rectsOf({"LevelName", "CurrLvlAndStage", "CurrConfig", "BossBar"}),
        rectsOf({"PauseButton"}),
        rectsOf({"FPS", "ErrorLog"}),
        rectsOf({"DeveloperPanels"}),
    };
    int icons = 0;
    for (const auto& c : FindObjectNamed("IconStage")->children())
      if (c->activeSelf() && !c->IsDestroyed())
        groups[1].emplace_back("icon " + std::to_string(icons++), rectOf(c.get()));
    EXPECT_EQ(icons, 7);

    const float band = 0.26f * static_cast<float>(h);  // the top quarter, a little over
    for (size_t g = 0; g < groups.size(); ++g) {
      for (const auto& [name, r] : groups[g]) {
        EXPECT_GE(r.x, 0) << name;
        EXPECT_GE(r.y, 0) << name;
        EXPECT_LE(r.x + r.width, static_cast<float>(w) + 0.5f) << name;
        EXPECT_LE(r.y + r.height, static_cast<float>(h) + 0.5f) << name;
        if (g < 3) {
          EXPECT_GE(r.y, static_cast<float>(h) - band) << name << " reaches into the room";
        }
      }
      for (size_t k = g + 1; k < groups.size(); ++k)
        for (const auto& [a, ra] : groups[g])
          for (const auto& [b, rb] : groups[k]) {
            const bool apart = ra.x + ra.width <= rb.x || rb.x + rb.width <= ra.x ||
                               ra.y + ra.height <= rb.y || rb.y + rb.height <= ra.y;
            EXPECT_TRUE(apart) << a << " meets " << b;
          }
    }
  }
}

}  // namespace
}  // namespace panels
