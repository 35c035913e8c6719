// The interface's language on the real level scene: chosen from the locale on the first
// start and stored, switched in the settings panel, and never mixed on one screen.

#include "src/ui/language.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/settings_store.h"
#include "engine/platform/strings.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/text.h"

#include "src/content/level_scene.h"
#include "src/narrative/dialogue_data.h"
#include "src/player/drag_to_aim.h"
#include "src/services/gdpr.h"
#include "src/ui/level_interface.h"

using namespace engine;

namespace {

// A code point of the Chinese script or of its full-width punctuation.
bool HasChinese(const std::string& s) {
  // Decodes UTF-8 one code point at a time. The lead byte gives the length and the top bits, and
  // each following byte adds six more. For 关, the bytes E5 85 B3 give 5, then 5 * 64 + 5 = 325,
  // then 325 * 64 + 51 = 20851, which is 0x5173 and falls in the first range.
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    size_t len = 1;
    if (c >= 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      len = 2;
    }
    // The check against the size keeps a string cut off in the middle of a character from being
    // read past its end.
    for (size_t k = 1; k < len && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    // The first range is wider than the Chinese characters: it also takes in CJK punctuation and
    // Japanese kana.
    if ((cp >= 0x3000 && cp <= 0x9FFF) || (cp >= 0xFF00 && cp <= 0xFFEF)) return true;
    i += len;
  }
  return false;
}

// Adds "name: text" for the object and everything below it, parents first, so a failed check shows
// which label is at fault. Stopping at a hidden object loses no visible label, since its children
// are not active in the hierarchy either.
void CollectTexts(const SceneObject& o, bool hiddenToo, std::vector<std::string>& out) {
  if (o.IsDestroyed() || (!hiddenToo && !o.activeInHierarchy())) return;
  if (const auto* t = o.GetComponent<ui::Text>()) out.push_back(o.name() + ": " + t->text());
  for (const auto& ch : o.children()) CollectTexts(*ch, hiddenToo, out);
}

// Every label of the open scene, shown or not, and those of the kept objects on screen
// (a kept label takes the language when it is shown).
std::vector<std::string> AllTexts() {
  std::vector<std::string> out;
  World& w = World::Current();
  for (const auto& root : w.activeScene().roots()) CollectTexts(*root, true, out);
  for (const auto& root : w.persistentScene().roots()) CollectTexts(*root, false, out);
  return out;
}

// A missing object or label gives an empty string, so the comparison fails with a readable message
// instead of a crash.
std::string TextOf(const char* name) {
  SceneObject* o = Game::UI::FindObjectNamed(name);
  const auto* t = o ? o->GetComponent<ui::Text>() : nullptr;
  return t ? t->text() : "";
}

std::string HintText() {
  SceneObject* widget = DragToAim::Singleton ? DragToAim::Singleton->uiObject.Get() : nullptr;
  SceneObject* label = widget ? widget->Find("Text") : nullptr;
  return label ? label->GetComponent<ui::Text>()->text() : "";
}

class LanguageRun : public ::testing::Test {
 protected:
  // The language is set through static calls and not held by the world, so it is put back for
  // whichever test runs next.
  void TearDown() override { Strings::SetLanguage("zh"); }
  // A test stores its language preference before calling this, because the choice is made while
  // the game starts.
  void Open() {
    content::LoadGameContent(tw.world());
    ASSERT_TRUE(tw.world().LoadSceneNow(0));
    tw.Step(6);
  }
  TestWorld tw;
};

TEST(Language, TheFirstStartTakesTheLocalesLanguageWhenTheGameSpeaksIt) {
  // An empty locale counts as Chinese, while German and French, which the game does not speak,
  // fall back to English.
  const struct {
    const char* locale;
    const char* language;
  } cases[] = {{"zh", "zh"}, {"", "zh"}, {"en", "en"}, {"de", "en"}, {"fr", "en"}};
  for (const auto& c : cases)
    EXPECT_EQ(Game::UI::LanguageForLocale(c.locale), c.language) << c.locale;
}

TEST_F(LanguageRun, TheStoredChoiceWinsOverTheLocaleAndAnUnknownOneIsReplaced) {
  Prefs::SetString(Game::UI::kLanguageKey, "en");
  Open();
  EXPECT_EQ(Strings::Language(), "en");
  EXPECT_EQ(TextOf("LevelName"), "Level 1");
  tw.Relaunch();
  Prefs::SetString(Game::UI::kLanguageKey, "klingon");
  Open();
  // The expected language is worked out from the machine's own locale, so the test holds anywhere:
  // on a German system it expects "en".
  const std::string chosen = Game::UI::LanguageForLocale(SystemLanguage());
  EXPECT_EQ(Strings::Language(), chosen);
  EXPECT_EQ(Prefs::GetString(Game::UI::kLanguageKey), chosen) << "the locale's choice is stored";
}

TEST_F(LanguageRun, TheSettingsPanelSwitchesEveryScreenAndTheChoiceOutlivesARelaunch) {
  Prefs::SetString(Game::UI::kLanguageKey, "zh");
  Open();
  ASSERT_EQ(Strings::Language(), "zh");
  EXPECT_EQ(TextOf("LevelName"), "关卡 1") << "the game's own texts, exactly";
  EXPECT_EQ(HintText(), "拖动瞄准");

  ASSERT_TRUE(Game::UI::PressButtonNamed("settingsButton"));
  tw.Step();
  ASSERT_TRUE(Game::UI::PressButtonNamed("languageButton"));
  tw.Step(3);  // the scene is built again in the new language
  EXPECT_EQ(Strings::Language(), "en");
  EXPECT_EQ(Prefs::GetString(Game::UI::kLanguageKey), "en");
  GDPR* consent = FindObjectOfType<GDPR>();
  ASSERT_NE(consent, nullptr);
  // The consent window is opened so that its labels are on screen for the sweep below, which skips
  // hidden labels among the kept objects.
  consent->SetActiveWindow(true);
  tw.Step();
  for (const std::string& t : AllTexts()) EXPECT_FALSE(HasChinese(t)) << t;
  EXPECT_EQ(
      Game::UI::FindObjectNamed("AcceptButton")->Find("Text")->GetComponent<ui::Text>()->text(),
      "Accept");
  consent->SetActiveWindow(false);
  EXPECT_EQ(TextOf("LevelName"), "Level 1");
  EXPECT_EQ(HintText(), "Drag to aim");
  // Lines of stages not yet played stand on no label, so the dialogue data is searched directly.
  for (const auto& stage :
       Narrative::DialogueDataController::GetInstance().Data().StagesDialogueData)
    for (const auto& replica : stage.Replicas)
      EXPECT_FALSE(HasChinese(replica.Text)) << replica.Text;

  // The preference is not set again after this relaunch, so English has to come from the choice
  // stored by the button.
  tw.Relaunch();
  Open();
  EXPECT_EQ(Strings::Language(), "en");
  EXPECT_EQ(TextOf("LevelName"), "Level 1");

  // And back: the Chinese screens are the game's own again.
  ASSERT_TRUE(Game::UI::PressButtonNamed("settingsButton"));
  tw.Step();
  // The same button switches back, so it has to toggle between the two languages and not just
  // select English.
  ASSERT_TRUE(Game::UI::PressButtonNamed("languageButton"));
  tw.Step(3);
  EXPECT_EQ(Strings::Language(), "zh");
  EXPECT_EQ(TextOf("LevelName"), "关卡 1");
}

}  // namespace
