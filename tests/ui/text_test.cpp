#include "ui_fixture.h"

namespace uitest {
namespace {

Text* AddText(SceneObject* parent, const std::string& s, Vec2 size, int fontSize = 40) {
  SceneObject* o = CreateWidget("text", parent);
  Place(o, Vec2(0.5f), {0, 0}, size);
  auto* t = o->AddComponent<Text>();
  t->SetText(s);
  t->SetFontSize(fontSize);
  return t;
}

// The interface texts are Chinese: every sign of them must come from a real glyph.
TEST(Fonts, ChineseAndLatinTextsHaveGlyphs) {
  Font& f = Font::Default();
  ASSERT_GE(f.faceCount(), 2u);
  for (const char* s : {"关卡 3", "新的英雄解锁！", "新的武器解锁！", "Error log: FPS 60"})
    for (char32_t c : DecodeUtf8(s))
      EXPECT_TRUE(f.HasGlyph(c)) << s << " U+" << std::hex << static_cast<uint32_t>(c);
  // A Chinese glyph is rasterised with ink in it.
  const GlyphInfo& g = f.Glyph(U'关', 48);
  ASSERT_GT(g.w * g.h, 0);
  int ink = 0;
  const engine::Image& atlas = f.atlas()->image();
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) ink += atlas.At(g.x + x, atlas.height - 1 - (g.y + y)).a > 0.5f;
  EXPECT_GT(ink, g.w * g.h / 10);
}

TEST(Fonts, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u32string out;
  };
  for (const Case& c : std::vector<Case>{{"a\xC3\xA9", U"a\u00E9"},
                                         {"\xE5\x85\xB3", U"\u5173"},
                                         {"\xF0\x9F\x98\x80", U"\U0001F600"},
                                         {"\xC3", U"\uFFFD"},            // cut short
                                         {"\xE5\x85x", U"\uFFFDx"},      // continuation missing
                                         {"\xC0\xAF", U"\uFFFD\uFFFD"},  // overlong
                                         {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
                                         {"\xFF", U"\uFFFD"}}) {
    EXPECT_EQ(DecodeUtf8(c.in), c.out);
  }
}

TEST(Fonts, MissingFontListNamesTheFile) {
  try {
    Font::FromList("/nonexistent/fonts.txt");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/fonts.txt"), std::string::npos);
  }
}

// Long texts wrap inside their rectangle, at spaces for Latin and between any two signs
// for Chinese; no line is wider than the rectangle.
TEST_F(UiTest, TextWrapsInsideItsWidth) {
  for (const char* s : {"the quick brown fox jumps over the lazy dog again and again",
                        "新的英雄解锁新的武器解锁新的英雄解锁新的武器解锁"}) {
    Text* t = AddText(canvasObj, s, {300, 600});
    TextLayout l = t->Layout();
    EXPECT_GE(l.lineWidths.size(), 3u) << s;
    for (float w : l.lineWidths) EXPECT_LE(w, 300.0f + 1e-3f) << s;
    for (const PlacedGlyph& g : l.glyphs) {
      EXPECT_GE(g.quad.x, -150.0f - 4) << s;
      EXPECT_LE(g.quad.x + g.quad.width, 150.0f + 4) << s;
    }
    // Unwrapped, the same text is one long line.
    t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    EXPECT_EQ(t->Layout().lineWidths.size(), 1u);
    EXPECT_GT(t->preferredWidth(), 600.0f);
  }
}

TEST_F(UiTest, AlignmentPlacesLinesInTheRectangle) {
  Text* t = AddText(canvasObj, "关卡 3", {600, 200});
  struct Case {
    TextAnchor anchor;
    float expectLeft;  // of the line, -1 for "right edge at 300"
  };
  t->SetAlignment(TextAnchor::UpperLeft);
  TextLayout left = t->Layout();
  float w = left.lineWidths.at(0);
  EXPECT_NEAR(left.glyphs.front().quad.x, -300, 6);
  t->SetAlignment(TextAnchor::MiddleRight);
  TextLayout right = t->Layout();
  EXPECT_NEAR(right.glyphs.back().quad.x + right.glyphs.back().quad.width, 300, 6);
  t->SetAlignment(TextAnchor::MiddleCenter);
  TextLayout mid = t->Layout();
  float lo = mid.glyphs.front().quad.x,
        hi = mid.glyphs.back().quad.x + mid.glyphs.back().quad.width;
  EXPECT_NEAR((lo + hi) / 2, 0, 6);
  EXPECT_NEAR(hi - lo, w, 8);
  // Upper sits at the top, lower at the bottom.
  float topUpper = left.glyphs.front().quad.y + left.glyphs.front().quad.height;
  EXPECT_GT(topUpper, 60);
  t->SetAlignment(TextAnchor::LowerCenter);
  EXPECT_LT(t->Layout().glyphs.front().quad.y, -60);
}

// Text keeps its size in canvas units at every resolution, and is rasterised at the
// screen's pixel size.
TEST_F(UiTest, TextScalesWithTheCanvas) {
  Text* t = AddText(canvasObj, "关卡 3", {600, 200}, 50);
  float w1080 = t->preferredWidth();
  Screen::SetSize(2532, 1170);
  float w1170 = t->preferredWidth();
  EXPECT_NEAR(w1080, w1170, w1080 * 0.03f);
  UiMesh m;
  t->PopulateMesh(m);
  ASSERT_FALSE(m.vertices().empty());
  EXPECT_EQ(m.texture(), t->font().atlas());
  // Taller text is wider.
  t->SetFontSize(100);
  EXPECT_GT(t->preferredWidth(), 1.8f * w1170);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// The kept layout follows changes of the string, the rectangle and the screen.
TEST_F(UiTest, TextLayoutFollowsTextSizeAndScreenChanges) {
  SceneObject* o = CreateWidget("t", canvasObj);
  RectTransform* r = Place(o, Vec2(0.5f), {0, 0}, {2000, 400});
  auto* t = o->AddComponent<Text>();
  t->SetText("关卡 3");
  size_t glyphs = t->Layout().glyphs.size();
  t->SetText("关卡 12");
  EXPECT_EQ(t->Layout().glyphs.size(), glyphs + 1);
  t->SetText("one two three four five six seven");
  EXPECT_EQ(t->Layout().lineWidths.size(), 1u);
  r->SetSizeDelta({200, 400});
  EXPECT_GT(t->Layout().lineWidths.size(), 2u);
  UiMesh before;
  t->PopulateMesh(before);
  Screen::SetSize(3840, 2160);
  UiMesh after;
  t->PopulateMesh(after);
  // Glyph boxes round to whole pixels at each size, hence the margin.
  EXPECT_NEAR(after.Area(), before.Area() * 4, before.Area() * 0.4f);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// A hidden panel prepared ahead draws its first showing from the atlas as it stands: no
// glyph is rasterised, so the atlas (and the texture made from it) does not change. The
// glyphs are prepared at the screen's pixel size.
TEST_F(UiTest, PreparedHiddenPanelsShowWithoutRasterising) {
  SceneObject* panel = CreateWidget("Panel", canvasObj);
  Place(panel, Vec2(0.5f), {0, 0}, {1200, 600});
  const std::vector<Text*> labels = {AddText(panel, "挑战失败", {1200, 200}, 96),
                                     AddText(panel, "Restart the level?", {1200, 200}, 40),
                                     AddText(panel, "", {100, 100})};
  for (Vec2 screen : {Vec2(1920, 1080), Vec2(2532, 1170)}) {
    SCOPED_TRACE(screen.x);
    Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    Font::Default().ClearAtlas();
    panel->SetActive(false);
    PrepareTexts(*canvasObj);
    const size_t glyphs = Font::Default().cachedGlyphCount();
    const uint64_t version = Font::Default().atlas()->version();
    EXPECT_GT(glyphs, 4u);

    panel->SetActive(true);
    size_t drawn = 0;
    for (Text* t : labels) {
      UiMesh mesh;
      t->PopulateMesh(mesh);
      drawn += mesh.vertices().size();
    }
    EXPECT_GT(drawn, 0u);
    EXPECT_EQ(Font::Default().cachedGlyphCount(), glyphs);
    EXPECT_EQ(Font::Default().atlas()->version(), version);
  }
}

}  // namespace
}  // namespace uitest
