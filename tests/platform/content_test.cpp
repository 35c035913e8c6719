/*
 * Reads one parsed JSON text through typed getters and checks the values, then the exact message
 * of each failed read. The failing reads sit in a table of lambdas, which ErrorOf runs one by one,
 * turning a thrown ContentError into text. Last, ContentProblems runs two failing reads and has to
 * keep both.
 */
#include "engine/platform/content.h"

#include <string>

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Catches ContentError alone, so another exception still fails the test. A read that wrongly
// succeeds gives "no error", which matches no expected message.
std::string ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ContentError& e) {
    return e.what();
  }
  return "no error";
}

TEST(Content, ReadsTypedFieldsAndNamesFileAndPathOfEveryFault) {
  ContentDocument doc = ContentDocument::Parse(
      R"({"name":"Location 1","size":[20,12.5],"tint":"#ff800080","rgb":[0.5,0.25,1],
          "enemies":[{"kind":"Soldier","hp":2},{"kind":"Robot","hp":"three"}],"big":4294967296})",
      "content/stages/location_1.json");
  ContentNode root = doc.Root();
  EXPECT_EQ(root.String("name"), "Location 1");
  EXPECT_EQ(root.Vector2("size"), Vec2(20, 12.5f));
  Color tint = root.Colour("tint");
  EXPECT_FLOAT_EQ(tint.g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(tint.a, 128 / 255.0f);
  EXPECT_EQ(root.Colour("rgb"), (Color{0.5f, 0.25f, 1, 1}));
  // A default stands in for a missing key only: Int("name", 0) below still throws, because the key
  // exists with the wrong type.
  EXPECT_EQ(root.Int("missing", 7), 7);
  EXPECT_TRUE(root.Array("missing").empty());
  EXPECT_EQ(root.Array("enemies")[0].Int("hp"), 2);

  const std::string file = "content/stages/location_1.json: ";
  const struct {
    std::function<void()> read;
    std::string error;
  } faults[] = {
      {[&] { root.Array("enemies")[1].Int("hp"); },
       "$.enemies[1].hp: expected an integer, found a string"},
      {[&] { root.Int("nope"); }, "$.nope: missing"},
      {[&] { root.Int("name", 0); }, "$.name: expected an integer, found a string"},
      {[&] { root.Vector3("size"); }, "$.size: expected 3 numbers"},
      {[&] { root.Int("big"); }, "$.big: integer out of range"},
      {[&] { root.Child("name").Child("x"); }, "$.name: expected an object, found a string"},
      {[&] { root.Array("name"); }, "$.name: expected an array, found a string"},
  };
  for (const auto& f : faults) EXPECT_EQ(ErrorOf(f.read), file + f.error);

  // rfind with position 0 tests for a prefix, which leaves the parser free to add its own detail.
  EXPECT_EQ(ErrorOf([] {
              ContentDocument::Parse("{\"a\":", "x.json");
            }).rfind("x.json: $: not valid JSON", 0),
            0u);
  EXPECT_EQ(ErrorOf([] { ContentDocument::Load("/no/such/file.json"); }),
            "/no/such/file.json: $: cannot read the file");

  ContentProblems problems;
  EXPECT_FALSE(problems.Check([&] { root.Int("nope"); }));
  // 4294967296 is 2^32, too large for an int, and the default does not hide that.
  EXPECT_FALSE(problems.Check([&] { root.Int("big", 0); }));
  EXPECT_EQ(problems.lines().size(), 2u) << "every problem is kept, not just the first";
}

}  // namespace
