/*
 * Checks that each text in strings.json has the same number of "{}" places in every listed
 * language. CheckTexts runs one check for the table as a whole and, inside it, a separate one for
 * each text.
 */
#include "src/content/strings_check.h"

#include <string>
#include <vector>

#include "engine/platform/content.h"

namespace content {

namespace {

size_t Places(const std::string& text) {
  size_t n = 0;
  // Resumes 2 characters after each match, so "{}{}" counts as 2 and "{0}" as none.
  for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + 2)) ++n;
  return n;
}

}  // namespace

void CheckTexts(const std::filesystem::path& dir, engine::ContentProblems& problems) {
  using engine::ContentDocument;
  using engine::ContentNode;
  std::vector<std::string> languages;
  problems.Check([&] {
    ContentDocument doc = ContentDocument::Load(dir / "strings.json");
    const ContentNode root = doc.Root();
    for (const ContentNode& l : root.Array("languages")) languages.push_back(l.AsString());
    if (languages.empty()) root.Fail("languages", "the table needs at least one language");
    const ContentNode texts = root.Child("texts");
    for (const std::string& key : texts.Keys())
      problems.Check([&] {
        const ContentNode entry = texts.Child(key);
        // The first language listed sets the count for the rest. If it has 2 places and another
        // language has 1, the fault is reported under that other language.
        const size_t places = Places(entry.String(languages.front()));
        for (size_t i = 1; i < languages.size(); ++i)
          if (Places(entry.String(languages[i])) != places)
            entry.Fail(languages[i], "has " + std::to_string(Places(entry.String(languages[i]))) +
                                         " places to fill where " + languages.front() + " has " +
                                         std::to_string(places));
      });
  });
}

}  // namespace content
