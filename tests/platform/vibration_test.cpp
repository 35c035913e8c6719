/*
 * Checks on/off switches stored as text and the vibration service that obeys one. TestWorld
 * supplies the preferences and records the vibrations that reach the device. Its Relaunch stands
 * for a restart, so what is read afterwards must have been stored.
 */
#include "engine/platform/vibration.h"

#include <gtest/gtest.h>

#include "engine/platform/settings_store.h"
#include "engine/platform/switch_setting.h"
#include "engine/testing/test_world.h"

using namespace engine;

TEST(SwitchSetting, ParsesBooleanWordsOnly) {
  struct Case {
    const char* text;
    std::optional<bool> value;
  };
  // Letter case and surrounding white space do not matter, but the whole word must match: "Tru"
  // and "Truee" give no value, and neither does "1".
  const Case cases[] = {{"True", true},        {"False", false},        {"true", true},
                        {" FALSE\n", false},   {"", std::nullopt},      {"1", std::nullopt},
                        {"yes", std::nullopt}, {"Truee", std::nullopt}, {"Tru", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseBool(c.text), c.value) << '"' << c.text << '"';
}

TEST(SwitchSetting, StoredAsTrueFalseTextAndSurvivesARelaunch) {
  TestWorld tw;
  EXPECT_TRUE(ReadSwitch("sw", true)) << "missing reads as the default";
  EXPECT_FALSE(ReadSwitch("sw", false));
  WriteSwitch("sw", false);
  EXPECT_EQ(Prefs::GetString("sw"), "False");
  tw.Relaunch();
  EXPECT_FALSE(ReadSwitch("sw", true));
  WriteSwitch("sw", true);
  EXPECT_EQ(Prefs::GetString("sw"), "True");

  // A damaged text reads as the default and is replaced by the next write.
  Prefs::SetString("sw", "maybe");
  // Asked with both defaults, since one alone could not tell the default from a parsed value.
  EXPECT_TRUE(ReadSwitch("sw", true));
  EXPECT_FALSE(ReadSwitch("sw", false));
  WriteSwitch("sw", false);
  EXPECT_EQ(Prefs::GetString("sw"), "False");
  // A stored 0 does not count as false: the switch is text, and a value of another kind reads as
  // the default.
  Prefs::SetInt("sw", 0);  // stored as another kind altogether
  EXPECT_TRUE(ReadSwitch("sw", true));
}

TEST(VibrationService, BuzzesOnlyWhileItsPersistedSwitchIsOn) {
  TestWorld tw;
  EXPECT_TRUE(VibrationService::VibroActive()) << "a fresh installation vibrates";
  VibrationService::Vibrate(200);
  // Zero and negative durations are dropped even while the switch is on, so 200 stays the only
  // entry.
  VibrationService::Vibrate(0);
  VibrationService::Vibrate(-5);
  EXPECT_EQ(tw.vibrations(), std::vector<int>({200}));

  VibrationService::SetVibroActive(false);
  EXPECT_EQ(Prefs::GetString(VibrationService::VibroActiveKey), "False");
  tw.Relaunch();
  EXPECT_FALSE(VibrationService::VibroActive());
  VibrationService::Vibrate(30);
  // The one entry is the 200 from before the relaunch.
  EXPECT_EQ(tw.vibrations().size(), 1u) << "off: nothing reaches the device";
  VibrationService::SetVibroActive(true);
  // Switching on takes effect at once, without a relaunch.
  VibrationService::Vibrate(20);
  EXPECT_EQ(tw.vibrations().back(), 20);
}

TEST(VibrationService, ControllerRumbleWithoutAControllerDoesNothing) {
  auto rumble = MakeControllerRumble();
  rumble->Vibrate(30);  // no controller on a test machine: must simply return
  SUCCEED();
}
