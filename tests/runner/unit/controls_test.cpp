/*
 * Sends taps through a UI world, once from a parsed input script and once from the autoplayer, and
 * checks which buttons were clicked. Each test adds its buttons, then queues a frame's input
 * before stepping the world, because the step is what consumes it. The clicks string gathers names
 * in order, so one comparison catches missing, repeated and stray clicks.
 */
#include "src/runner/controls.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/settings_store.h"

#include "src/economy/player_profile.h"
#include "src/runner/autoplayer.h"
#include "src/runner/input_script.h"

#include "tests/ui/ui_fixture.h"

using namespace uitest;

namespace {

class Controls : public UiTest {};

}  // namespace

TEST_F(Controls, AScriptedTapClicksTheNamedControlAtItsCentre) {
  Button* play = AddButton("Play", {300, -200}, {200, 100});
  AddButton("settingsButton", {-300, 200}, {80, 80});
  const Vec2 centre = ScreenAt({300, -200});
  // The lookup returns an optional, so its presence is asserted before the next line dereferences
  // it.
  ASSERT_TRUE(Runner::ControlCentre("Play").has_value());
  EXPECT_NEAR(glm::length(*Runner::ControlCentre("Play") - centre), 0, 0.5f);

  Runner::ScriptPlayer script(
      Runner::ParseInputScript("{\"frame\":0,\"tap\":\"Play\"}\n", "tap.jsonl"));
  // Press and release take frames 0 and 1; frame 2 is spare and would expose a repeated click.
  for (int64_t f = 0; f < 3; ++f) {
    script.Queue(f);
    world.Step();
  }
  EXPECT_EQ(clicks, "Play;") << "down in one frame, up in the next, nothing else touched";
  EXPECT_TRUE(script.finished());

  // Controls that cannot be pressed are not there for a tap.
  play->SetInteractable(false);
  EXPECT_FALSE(Runner::ControlCentre("Play").has_value());
  play->gameObject().SetActive(false);
  EXPECT_FALSE(Runner::ControlCentre("Play").has_value());
  EXPECT_FALSE(Runner::ControlCentre("NoSuchButton").has_value());
}

TEST_F(Controls, ATapOnAMissingControlIsSkipped) {
  AddButton("Play", {0, 0}, {200, 100});
  // The first tap names a button that was not added. The script must still reach frame 2, whose
  // release falls in frame 3.
  Runner::ScriptPlayer script(Runner::ParseInputScript(
      "{\"frame\":0,\"tap\":\"SkipLevelButton\"}\n{\"frame\":2,\"tap\":\"Play\"}\n", "tap.jsonl"));
  for (int64_t f = 0; f < 5; ++f) {
    script.Queue(f);
    world.Step();
  }
  EXPECT_EQ(clicks, "Play;");
}

TEST_F(Controls, TheAutoplayerAnswersEachPanelAlongItsPath) {
  // The same buttons can give different answers: with close and skip both shown, failing ads lead
  // to the close button, succeeding ads to the skip button.
  struct Case {
    std::vector<const char*> shown;
    bool adsSucceed;
    int keys;
    const char* tapped;
  } cases[] = {
      {{"ContinueButton", "ClosePanelButton", "SkipLevelButton"}, false, 0, "ClosePanelButton;"},
      {{"ContinueButton", "ClosePanelButton", "SkipLevelButton"}, true, 0, "SkipLevelButton;"},
      {{"PauseButton", "ContinueButton"}, false, 0, "ContinueButton;"},
      {{"PauseButton", "CloseButton"}, true, 0, "CloseButton;"},
      {{"KeepItButton", "loseItButton"}, false, 0, "loseItButton;"},
      {{"KeepItButton", "LoseItButton"}, false, 0, "LoseItButton;"},
      {{"KeepItButton", "loseItButton"}, true, 0, "KeepItButton;"},
      {{"closePanelButton", "IronChest (2)", "adsGetKeysButton"}, false, 2, "IronChest (2);"},
      {{"closePanelButton", "IronChest (2)", "adsGetKeysButton"}, true, 0, "closePanelButton;"},
      {{"settingsButton", "Play"}, false, 0, "Play;"},
      {{"settingsButton", "soundsButton"}, false, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<Button*> buttons;
    float x = -600;
    for (const char* name : c.shown) {
      buttons.push_back(AddButton(name, {x, 0}, {160, 90}));
      x += 300;
    }
    // Set for every row, so the row with 2 keys does not lend them to the next.
    engine::Prefs::SetInt(PlayerProfile::KeysCountKey, c.keys);
    clicks.clear();
    Runner::Autoplayer player({.seed = 1, .adsSucceed = c.adsSucceed});
    for (int64_t f = 0; f < 3; ++f) {
      player.Queue(f);
      world.Step();
    }
    EXPECT_EQ(clicks, c.tapped) << "first shown: " << c.shown.front() << ", ads " << c.adsSucceed;
    // Destroy only marks the objects; the extra step removes them before the next row adds its
    // own.
    for (Button* b : buttons) Destroy(&b->gameObject());
    world.Step();
  }
}
