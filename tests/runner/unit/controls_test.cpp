#include <gtest/gtest.h>

#include "src/runner/controls.h"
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
  ASSERT_TRUE(Runner::ControlCentre("Play").has_value());
  EXPECT_NEAR(glm::length(*Runner::ControlCentre("Play") - centre), 0, 0.5f);

  Runner::ScriptPlayer script(Runner::ParseInputScript("{\"frame\":0,\"tap\":\"Play\"}\n", "tap.jsonl"));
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
  EXPECT_FALSE(Runner::IsShown("Play"));
  EXPECT_FALSE(Runner::ControlCentre("NoSuchButton").has_value());
}

TEST_F(Controls, ATapOnAMissingControlIsSkipped) {
  AddButton("Play", {0, 0}, {200, 100});
  Runner::ScriptPlayer script(Runner::ParseInputScript(
      "{\"frame\":0,\"tap\":\"SkipLevelButton\"}\n{\"frame\":2,\"tap\":\"Play\"}\n", "tap.jsonl"));
  for (int64_t f = 0; f < 5; ++f) {
    script.Queue(f);
    world.Step();
  }
  EXPECT_EQ(clicks, "Play;");
}
