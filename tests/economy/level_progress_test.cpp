/*
 * Checks the boss progress bar: which bosses show as beaten, current or still to come, and how the
 * boss and location strips slide after a level is won. Build stores the boss history and saved
 * progress before it creates the bar, because the bar draws itself from them on the first step.
 * The static ShowOnLaunch chooses between a bar that stands still and one that animates; the first
 * bar of a run clears it. The tests then read positions and icon states at chosen times.
 */
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/content.h"
#include "engine/platform/input.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include "src/game/game_file.h"
#include "src/ui/level_progress_builder.h"
#include "src/ui/level_progress_ui.h"

#include "room_fixture.h"

using namespace engine;
using namespace Game::UI;

namespace {

enum class Look { Previous, Current, Next };

class LevelProgressTest : public roomtest::RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    level->bossTemplate = {"BossTank"};
    level->LevelMenuBackground = "location_offices";
    level->LevelMenuColor = Color::FromHex(0x3d2b55);
    Screen::SetSize(1920, 1080);
  }
  void TearDown() override {
    // Screen size and ShowOnLaunch are static and outlast the test, so both are put back.
    Screen::SetSize(1920, 1080);
    LevelProgressUI::ShowOnLaunch = true;
    RoomTest::TearDown();
  }

  LevelProgressUI* Build(const std::string& history, bool firstOfRun, int stage = 0) {
    Prefs::SetString(BaseLevel::PrevLevelBossesKey, history);
    StaticGameObserver::SaveProgress(4, stage);
    LevelProgressUI::ShowOnLaunch = firstOfRun;
    LevelProgressSettings s;
    // All four bosses share one sprite, so tests tell icons apart by object name, not by picture.
    for (const char* b : {"BossBazooka", "BossNinja", "BossTank", "BossRobot"})
      s.bossIcons.push_back({b, "boss_robot"});
    // Only the previous level's look comes from the settings; the current level's is set in SetUp.
    s.levels.push_back(
        {.LevelMenuBackground = "location_warehouse", .LevelMenuColor = Color::FromHex(0x2b3a55)});
    bar = BuildLevelProgressUI(s, nullptr);
    tw->Step();  // the bar draws itself before its first frame
    return bar;
  }

  Look LookOf(size_t j) {
    BossProgressIcon& icon = *bar->bossProgressIcons.at(j);
    // Accepts references to a scene object and to a component; for a component its owner's flag is
    // read. An unset reference counts as off.
    auto on = [](auto& ref) {
      if constexpr (std::is_same_v<std::decay_t<decltype(*ref.Get())>, SceneObject>)
        return ref.Get() && ref->activeSelf();
      else
        return ref.Get() && ref->gameObject().activeSelf();
    };
    bool current =
        on(icon.StageProgressPanel) && on(icon.BossImage) && on(icon.CircleCurrBossImage);
    bool previous = on(icon.KilledImage) && on(icon.DeadBossImage) && on(icon.CirclePrevBossImage);
    bool next = on(icon.CircleNextBossImage);
    // Each look needs its whole group of parts on. A half-switched icon matches none, so the sum
    // is 0 and fails here, although the function then returns Next.
    EXPECT_EQ(int(current) + int(previous) + int(next), 1) << "icon " << j << " shows one state";
    if (current) {
      EXPECT_FALSE(on(icon.KilledImage) || on(icon.DeadBossImage) || on(icon.CircleNextBossImage))
          << j;
      return Look::Current;
    }
    if (previous) {
      EXPECT_FALSE(on(icon.BossImage) || on(icon.StageProgressPanel) ||
                   on(icon.CircleNextBossImage))
          << j;
      return Look::Previous;
    }
    EXPECT_FALSE(on(icon.BossImage) || on(icon.KilledImage) || on(icon.StageProgressPanel)) << j;
    return Look::Next;
  }
  std::vector<Look> Looks() {
    std::vector<Look> out;
    for (size_t j = 0; j < bar->bossProgressIcons.size(); ++j) out.push_back(LookOf(j));
    return out;
  }
  // The icon's boss, told by the template its copy was made from.
  std::string BossOf(size_t j) { return bar->bossProgressIcons.at(j)->gameObject().name(); }
  float BossX() { return bar->BossProgressPanel->anchoredPosition().x; }
  float LocationX() { return bar->LocationProgressPanel->anchoredPosition().x; }

  LevelProgressUI* bar = nullptr;
};

constexpr Look P = Look::Previous, C = Look::Current, N = Look::Next;

TEST_F(LevelProgressTest, TheFirstBarOfARunIsStillWithThreeBeatenBossesTheCurrentAndTwoToCome) {
  Build("BossBazooka,BossNinja,BossRobot", true, 5);
  EXPECT_FALSE(LevelProgressUI::ShowOnLaunch);
  const float w = bar->LineWidth();
  ASSERT_GT(w, 0);
  // Three beaten bosses, the current one and two to come make six icons. Icon j sits at j * w, so
  // moving the panel by -3 * w brings icon 3 to the middle.
  EXPECT_EQ(Looks(), (std::vector<Look>{P, P, P, C, N, N}));
  EXPECT_EQ(BossOf(0), "BossProgressIcon BossBazooka(Clone)");
  EXPECT_EQ(BossOf(3), "BossProgressIcon BossTank(Clone)") << "the level's own boss";
  // Icons 4 and 5 repeat the first two entries of the settings, even though both bosses are
  // already beaten.
  EXPECT_EQ(BossOf(4), "BossProgressIcon BossBazooka(Clone)")
      << "the first two icons stand for bosses to come";
  EXPECT_EQ(BossOf(5), "BossProgressIcon BossNinja(Clone)");
  EXPECT_EQ(bar->bossProgressIcons[3]->StageProgressText->text(), "5/7");
  for (size_t j = 0; j < 6; ++j)
    EXPECT_FLOAT_EQ(ui::EnsureRect(bar->bossProgressIcons[j]->gameObject()).anchoredPosition().x,
                    w * float(j));
  EXPECT_FLOAT_EQ(BossX(), -3 * w) << "the current boss stands in the middle";
  EXPECT_FLOAT_EQ(LocationX(), 0);
  EXPECT_EQ(bar->LevelBackgrounds[0].LevelImage->sprite()->name, "location_offices");
  EXPECT_EQ(bar->LevelBackgrounds[0].TopPattern->color(), Color::FromHex(0x3d2b55));

  tw->StepSeconds(3);
  EXPECT_FLOAT_EQ(BossX(), -3 * w) << "nothing moves on the first bar";

  // The menu redraws it through the level context, as often as it opens.
  LevelContext::Of().progressBar->UpdateLevelProgress(3, 2);
  // Still six: a redraw replaces the icons instead of adding to them.
  EXPECT_EQ(bar->bossProgressIcons.size(), 6u);
  EXPECT_EQ(bar->bossProgressIcons[3]->StageProgressText->text(), "2/7");
}

TEST_F(LevelProgressTest, ALaterLevelSceneMarksTheBeatenBossAndSlidesOnePlace) {
  Build("BossBazooka,BossNinja", false);
  const float w = bar->LineWidth();
  const float W = LevelProgressUI::LocationWidth();
  // Two beaten plus the current and two to come make five. BossNinja is drawn as current at first,
  // since its defeat is about to be shown.
  EXPECT_EQ(Looks(), (std::vector<Look>{P, C, N, N, N}))
      << "first the state before the level just beaten";
  EXPECT_FLOAT_EQ(BossX(), -w);
  EXPECT_EQ(bar->LevelBackgrounds[0].LevelImage->sprite()->name, "location_warehouse")
      << "the previous level";
  EXPECT_EQ(bar->LevelBackgrounds[1].LevelImage->sprite()->name, "location_offices");

  tw->StepSeconds(0.55);
  EXPECT_EQ(Looks(), (std::vector<Look>{P, P, N, N, N})) << "the boss just beaten is marked";
  EXPECT_FLOAT_EQ(BossX(), -w);
  // This reaches 2.05 s. Half way at that time means the slide runs from about 1.05 s to 3.05 s,
  // so the next step, to 3.25 s, ends after it.
  tw->StepSeconds(1.5);  // half way through the two-second slide
  EXPECT_NEAR(BossX(), -1.5f * w, 0.05f * w);
  EXPECT_NEAR(LocationX(), -0.5f * W, 0.05f * W);
  tw->StepSeconds(1.2);
  EXPECT_FLOAT_EQ(BossX(), -2 * w);
  EXPECT_FLOAT_EQ(LocationX(), -W);
  EXPECT_EQ(Looks(), (std::vector<Look>{P, P, C, N, N}));
  EXPECT_EQ(bar->bossProgressIcons[2]->StageProgressText->text(), "0/7");
}

TEST_F(LevelProgressTest, TheLocationStripMovesOneScreenWidthAtAnyAspect) {
  for (int width : {1920, 2340, 1440}) {
    Screen::SetSize(width, 1080);
    // Width on a canvas 1080 units high: the aspect ratio times 1080, so a 2340 x 1080 screen
    // gives 2340.
    const float W = float(width) / 1080.0f * 1080.0f;
    EXPECT_NEAR(LevelProgressUI::LocationWidth(), W, 0.5f);
    Build("BossBazooka", false);
    ASSERT_EQ(bar->Locations.size(), 2u);
    EXPECT_NEAR(bar->Locations[1]->offsetMin().x, W, 0.5f);
    EXPECT_NEAR(bar->Locations[1]->offsetMax().x, W, 0.5f)
        << "both edges shift, so the picture keeps the width";
    tw->StepSeconds(3.2);
    EXPECT_NEAR(LocationX(), -W, 0.5f) << width;
    // The bar is removed so that the next pass builds one for the new screen size.
    Destroy(&bar->gameObject());
    tw->Step();
  }
}

TEST_F(LevelProgressTest, AnAnimatedBarWithoutHistoryOrWithAnUnknownBossStaysDrawn) {
  // Chosen here: with no boss beaten there is no step to show, so the bar stands still.
  Build("", false, 3);
  // No beaten boss leaves the current one and two to come.
  EXPECT_EQ(Looks(), (std::vector<Look>{C, N, N}));
  EXPECT_FLOAT_EQ(BossX(), 0);
  tw->StepSeconds(3);
  EXPECT_FLOAT_EQ(BossX(), 0);
  EXPECT_FLOAT_EQ(LocationX(), 0);
  Destroy(&bar->gameObject());
  tw->Step();

  // A boss without an icon keeps its place on the bar.
  level->bossTemplate = {"BossNobody"};
  Build("BossBazooka", true);
  // One beaten, the current one without an icon entry, and two to come: the count does not shrink.
  EXPECT_EQ(Looks(), (std::vector<Look>{P, C, N, N}));
}

TEST(LevelProgressSettings, ContentNeedsTwoIconsAndOneIconPerBoss) {
  const struct {
    std::string json;
    std::string error;
  } broken[] = {
      {R"({"bossIcons":[{"boss":"A","sprite":"a"}]})",
       "p.json: $.bossIcons: the bar needs at least two icons for the bosses to come"},
      {R"({"bossIcons":[{"boss":"A","sprite":"a"},{"boss":"A","sprite":"b"}]})",
       "p.json: $.bossIcons[1].boss: a boss has exactly one icon"},
  };
  for (const auto& b : broken) {
    try {
      ParseLevelProgressSettings(ContentDocument::Parse(b.json, "p.json").Root());
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()), b.error);
    }
  }
  // Stays above the minimum of two that the parser enforces.
  EXPECT_GE(LoadShippedLevelProgressSettings().bossIcons.size(), 3u);
}

}  // namespace
