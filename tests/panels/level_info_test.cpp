// The level panel: keys panel timing, banners, stage icons.

#include <memory>

#include "engine/platform/settings_store.h"

#include "src/economy/player_profile.h"
#include "src/game/game_handler.h"
#include "src/ui/level_info_ui.h"

#include "tests/panels/panel_fixture.h"

namespace panels {
namespace {

using engine::Color;
using engine::SceneObject;
using Game::UI::LevelInfoUI;
using Game::UI::StageIconUI;

// Wires a LevelInfoUI by hand to a keys panel and two banners, all hidden at first, so whatever a
// test later sees on screen was switched on by the component.
class LevelInfoTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // Supplies profiles kept in the engine's preference store. It is handed over before the
    // GameHandler is added, so the handler has it whenever it asks for a profile.
    struct Profiles final : IRunStores {
      std::shared_ptr<PlayerProfile> CreatePlayerProfile() override {
        return std::make_shared<PlayerProfile>(engine::Prefs::Store());
      }
    };
    LevelContext::Of().stores.Own(std::make_unique<Profiles>());
    // Lives to the end of SetUp, so all the fields below are wired within its scope.
    engine::Construction c;
    engine::CreateObject("GameHandler")->AddComponent<GameHandler>();
    SceneObject* root = Widget("LevelInfo");
    info = root->AddComponent<LevelInfoUI>();
    info->keysPanel = Widget("KeysPanel", root);
    info->keysPanel->SetActive(false);
    info->stageComplite = AddText(Widget("StageComplete", root));
    info->finalLevel = AddText(Widget("FinalLevel", root));
    info->stageComplite->gameObject().SetActive(false);
    info->finalLevel->gameObject().SetActive(false);
    // The tests' waits are chosen around these two values: 0.4 s and 0.6 s lie either side of the
    // banner delay, 1.5 s and 2.1 s either side of the keys panel's time.
    info->finalStageDelay = 0.5f;
    info->showKeysPanelDuration = 2.0f;
  }
  PlayerProfile& Profile() { return *GameHandler::Singleton()->PlayerProfile; }
  bool KeysShown() const { return info->keysPanel->activeSelf(); }
  bool StageBanner() const { return info->stageComplite->gameObject().activeSelf(); }
  bool LevelBanner() const { return info->finalLevel->gameObject().activeSelf(); }

  LevelInfoUI* info = nullptr;
};

// The second key arrives at 1.5 s and moves the hide from 2.0 s to 3.5 s, so the panel is up at
// 3.0 s and gone at 3.6 s. At a time scale of 0.1 those 3.6 s are only 0.36 s of scaled time, so a
// panel timed by that clock would still be showing.
TEST_F(LevelInfoTest, KeysPanelShowsOnAGainedKeyForRealSecondsAndRestartsOnTheNext) {
  tw->Step();
  engine::Time::SetTimeScale(0.1f);  // slow motion does not stretch it
  Profile().KeysCount(1);
  EXPECT_TRUE(KeysShown());
  tw->StepSeconds(1.5);
  Profile().KeysCount(2);  // a second key restarts the time
  tw->StepSeconds(1.5);
  EXPECT_TRUE(KeysShown()) << "3 s after the first key, 1.5 s after the second";
  tw->StepSeconds(0.6);
  EXPECT_FALSE(KeysShown());
  // The count falls from 2 to 0. Only a gain may bring the panel up, not every change.
  Profile().KeysCount(0);  // keys spent
  tw->StepSeconds(0.1);
  EXPECT_FALSE(KeysShown());
}

// The gained key alone would hide the panel after 2 s. The explicit call takes over from that
// timer, so the panel is still up at 2.5 s.
TEST_F(LevelInfoTest, SettingTheKeysPanelStopsAPendingHide) {
  tw->Step();
  Profile().KeysCount(1);
  info->SetActiveKeysPanel(true);
  tw->StepSeconds(2.5);
  EXPECT_TRUE(KeysShown());
}

// Each banner waits finalStageDelay, 0.5 s, after its call: nothing at 0.4 s, shown at 0.6 s.
TEST_F(LevelInfoTest, BannersAppearAfterTheDelayUnlessHiddenFirst) {
  tw->Step();
  LevelContext::Of().levelInfo->FinalStage();
  tw->StepSeconds(0.4);
  EXPECT_FALSE(StageBanner());
  tw->StepSeconds(0.2);
  EXPECT_TRUE(StageBanner());

  LevelContext::Of().levelInfo->FinalLevel();
  tw->StepSeconds(0.6);
  EXPECT_TRUE(LevelBanner());
  EXPECT_FALSE(StageBanner()) << "the level banner replaces the stage banner";

  LevelContext::Of().levelInfo->HideFinalLevel();
  LevelContext::Of().levelInfo->FinalStage();
  // Hides the stage banner 0.2 s into its 0.5 s delay. The further second runs well past the
  // moment it was due, so a delay that had not been cancelled would show up.
  tw->StepSeconds(0.2);
  LevelContext::Of().levelInfo->HideFinalStage();
  tw->StepSeconds(1.0);
  EXPECT_FALSE(StageBanner()) << "hidden before the delay: never shown";
  EXPECT_FALSE(LevelBanner());
}

// The setters write the labels at once, with no step in between. Level and stage are joined by a
// dot just as they are given, 3 and 7 as "3.7", so a caller that counts stages from 0 has to add
// the one itself.
TEST_F(LevelInfoTest, TextsOfNameCounterAndDifficulty) {
  info->levelInfo = AddText(Widget("Name"));
  info->currLvlAndStageText = AddText(Widget("Counter"));
  info->currConfigText = AddText(Widget("Config"));
  LevelContext::Of().levelInfo->SetNameLevel(12);
  LevelContext::Of().levelInfo->SetCurrLvlAndStageText(3, 7);
  LevelContext::Of().levelInfo->SetCurrConfigText(5);
  EXPECT_EQ(info->levelInfo->text(), "关卡 12");
  EXPECT_EQ(info->currLvlAndStageText->text(), "3.7");
  EXPECT_EQ(info->currConfigText->text(), "5");
}

TEST_F(LevelInfoTest, ASecondPanelDestroysItselfAndLeavesTheHooksToTheFirst) {
  {
    engine::Construction c;
    auto* second = Widget("Second")->AddComponent<LevelInfoUI>();
    second->keysPanel = Widget("OtherKeys", &second->gameObject());
  }
  // The step gives the second panel the chance to remove itself before the hook is tried. The
  // second has a keys panel of its own, so KeysShown, which looks at the first one's, tells which
  // of the two the hook reaches.
  tw->Step();
  EXPECT_EQ(LevelInfoUI::LevelInfo(), info);
  LevelContext::Of().levelInfo->SetActiveKeysPanel(true);
  EXPECT_TRUE(KeysShown());
}

class StageIconTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    engine::Construction c;
    SceneObject* root = Widget("Icon");
    icon = root->AddComponent<StageIconUI>();
    icon->progressImage = Widget("Progress", root)->AddComponent<engine::ui::Image>();
    icon->additionalIcon = Widget("Additional", root)->AddComponent<engine::ui::Image>();
    icon->bonusSprite = Sprite();
    icon->bossSprite = Sprite();
    icon->skinSprite = Sprite();
    icon->progressLongSprite = Sprite();
    icon->progressShortSprite = Sprite();
    icon->completedColor = Color::FromHex(0x00ff00);
    icon->currentColor = Color::FromHex(0xffffff);
    icon->incompletedColor = Color::FromHex(0x808080);
  }
  // Makes a new sprite at each call, so comparing pointers is enough to tell which of the icon's
  // sprites is in use.
  static engine::ui::SpritePtr Sprite() { return std::make_shared<engine::Sprite>(); }

  StageIconUI* icon = nullptr;
};

// A completed stage loses its mark. Otherwise skin goes before boss and boss before bonus, and a
// marked icon takes the short bar. The colour is chosen separately: current goes before completed,
// so a stage that is both is white, not green.
TEST_F(StageIconTest, BarMarkAndColourFollowTheStage) {
  // The order matters: the values index the want array below.
  enum Mark { None, Bonus, Boss, Skin };
  const struct {
    StageIconParams p;
    bool longBar;
    Mark mark;
    Color color;
  } cases[] = {
      {{.Boss = true, .Completed = true}, true, None, Color::FromHex(0x00ff00)},
      {{.Completed = true, .Current = true, .Skin = true}, true, None, Color::FromHex(0xffffff)},
      {{.Current = true}, true, None, Color::FromHex(0xffffff)},
      {{}, true, None, Color::FromHex(0x808080)},
      {{.Bonus = true}, false, Bonus, Color::FromHex(0x808080)},
      {{.Bonus = true, .Boss = true}, false, Boss, Color::FromHex(0x808080)},
      {{.Bonus = true, .Boss = true, .Skin = true}, false, Skin, Color::FromHex(0x808080)},
      {{.Boss = true, .Current = true}, false, Boss, Color::FromHex(0xffffff)},
  };
  // One icon goes through all the rows, so SetParams must also replace what the row before left,
  // such as the skin mark of the seventh row by the boss mark of the eighth.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "boss " << c.p.Boss << " bonus " << c.p.Bonus << " skin " << c.p.Skin
                 << " completed " << c.p.Completed << " current " << c.p.Current);
    icon->SetParams(c.p);
    EXPECT_EQ(icon->progressImage->sprite(),
              c.longBar ? icon->progressLongSprite : icon->progressShortSprite);
    EXPECT_EQ(icon->additionalIcon->gameObject().activeSelf(), c.mark != None);
    if (c.mark != None) {
      // The first entry only fills the place of None, which the condition above keeps from being
      // looked up.
      const engine::ui::SpritePtr want[] = {nullptr, icon->bonusSprite, icon->bossSprite,
                                            icon->skinSprite};
      EXPECT_EQ(icon->additionalIcon->sprite(), want[c.mark]);
    }
    EXPECT_EQ(icon->progressImage->color(), c.color);
    EXPECT_EQ(icon->additionalIcon->color(), c.color);
  }
}

}  // namespace
}  // namespace panels
