/*
 * Loads small text tables from JSON and checks lookup, filling of places, change notices and the
 * messages for incomplete tables. Strings keeps its table and language in state shared by the
 * whole process, so the tests that load a table restore the shipped one on leaving. The locale
 * test calls a plain function and needs no restoring.
 */
#include "engine/platform/strings.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/platform/content.h"

using namespace engine;

namespace {

// Puts the shipped table and its first language back, for the tests that follow.
struct ShippedTableAfterwards {
  // The table comes first, because Languages() is read from the one just loaded.
  ~ShippedTableAfterwards() {
    Strings::LoadShipped();
    Strings::SetLanguage(Strings::Languages().front());
  }
};

TEST(Strings, TextsFollowTheLanguageAndFillTheirPlaces) {
  ShippedTableAfterwards restore;
  Strings::Load(ContentDocument::Parse(R"({"languages": ["zh", "en"], "texts": {
      "level": {"zh": "关卡 {}", "en": "Level {}"},
      "pair": {"zh": "{} / {}", "en": "{} of {}"}}})",
                                       "t.json")
                    .Root());
  EXPECT_EQ(Strings::Language(), "zh") << "the first language until one is chosen";
  EXPECT_EQ(Strings::Format("level", {"3"}), "关卡 3");
  int changes = 0;
  auto c = Strings::Changed().Add([&] { ++changes; });
  EXPECT_TRUE(Strings::SetLanguage("en"));
  EXPECT_EQ(Strings::Format("level", {"3"}), "Level 3");
  EXPECT_EQ(Strings::Format("pair", {"{}", "7"}), "{} of 7") << "an argument is not filled again";
  // With too few arguments the places left over stay visible as {}.
  EXPECT_EQ(Strings::Format("pair", {"1"}), "1 of {}");
  EXPECT_FALSE(Strings::SetLanguage("fr"));
  EXPECT_TRUE(Strings::SetLanguage("en"));
  EXPECT_EQ(changes, 1) << "only a real change is announced";
  EXPECT_EQ(Strings::Get("no.such.key"), "no.such.key");
  // The listener refers to the local counter, and restore, declared first, is destroyed after it.
  // Left in place, the listener could run on a dead variable when the language is set back.
  Strings::Changed().Remove(c);
}

TEST(Strings, ATableWithAGapNamesTheKeyAndTheLanguage) {
  ShippedTableAfterwards restore;
  const struct {
    const char* json;
    const char* error;
  } broken[] = {
      {R"({"languages": ["zh", "en"], "texts": {"a": {"zh": "甲"}}})",
       "t.json: $.texts.a.en: missing"},
      {R"({"languages": ["zh"], "texts": {"a": {"zh": "甲", "de": "A"}}})",
       "t.json: $.texts.a.de: \"de\" is not one of the table's languages"},
      {R"({"languages": [], "texts": {}})",
       "t.json: $.languages: the table needs at least one language"},
  };
  for (const auto& b : broken) {
    try {
      Strings::Load(ContentDocument::Parse(b.json, "t.json").Root());
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const ContentError& e) {
      // Compares only as many characters as the expected text has, so a message may go on after
      // it.
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(b.error).size()), b.error) << e.what();
    }
  }
}

TEST(Strings, TheLocaleNamesTheLanguageFromTheFirstVariableSet) {
  // An empty string counts as unset. In the POSIX row the first variable is set but names no
  // language, so the result is empty and en_US is not consulted. Region, encoding and modifier are
  // cut off: de_DE@euro gives de.
  const struct {
    const char *all, *messages, *lang, *language;
  } cases[] = {
      {"", "", "zh_CN.UTF-8", "zh"},
      {"", "", "en_GB.UTF-8", "en"},
      {"de_DE@euro", "", "zh_CN", "de"},
      {"", "en_US", "zh_CN", "en"},
      {"", "", "C.UTF-8", ""},
      {"POSIX", "", "en_US", ""},
      {"", "", "", ""},
      {"", "", "ZH", "zh"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LanguageFromLocale(c.all, c.messages, c.lang), c.language)
        << c.all << "|" << c.messages << "|" << c.lang;
}

}  // namespace
