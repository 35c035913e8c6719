/*
 * Turns a UTF-8 string into glyph quads and draws them. LayoutText decodes the text, has
 * BreakLines split it with advances from Measurer, drops lines when truncating, then places each
 * glyph with its atlas coordinates. LayoutIn keeps the last result in cache_ for Layout and
 * PopulateMesh; the preferred sizes are worked out afresh and leave the cache alone. Glyph places
 * hold only for one atlas generation, so LayoutText and LayoutIn both check it.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

namespace {

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Scripts written without spaces: a line may break before or after any of their signs.
bool IsBreakAnywhere(uint32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

// Measures at pixel size px and scales by unit, matching the advances and kerning of the placing
// loop. A prev of 0 means a line start: no kerning.
struct Measurer {
  Font& font;
  int px;
  float unit;  // canvas units per pixel
  float Advance(uint32_t prev, uint32_t c) const {
    float k = prev ? font.Kerning(prev, c, px) : 0.0f;
    return (font.Glyph(c, px).advance + k) * unit;
  }
  float Width(const std::u32string& s) const {
    float w = 0;
    uint32_t prev = 0;
    for (uint32_t c : s) {
      w += Advance(prev, c);
      prev = c;
    }
    return w;
  }
};

void TrimTrailingSpaces(std::u32string& s) {
  while (!s.empty() && IsSpace(s.back())) s.pop_back();
}

// Greedy wrapping: fills cur and cuts at the last break when c no longer fits. With advances of
// 10, no kerning and maxWidth 45, "ab cd" reaches 50 at d: "ab" is pushed without its space, and
// "c" carries over to be joined by d.
std::vector<std::u32string> BreakLines(const Measurer& m, const std::u32string& text,
                                       float maxWidth) {
  std::vector<std::u32string> lines;
  std::u32string cur;
  float curW = 0;
  size_t lastBreak = 0;  // a break may go before cur[lastBreak]; 0: none
  auto push = [&](std::u32string line) {
    TrimTrailingSpaces(line);
    lines.push_back(std::move(line));
  };
  // The step past the end acts as a final newline that flushes cur, so empty text still gives one
  // empty line.
  for (size_t i = 0; i <= text.size(); ++i) {
    uint32_t c = i < text.size() ? text[i] : U'\n';
    if (c == U'\r') continue;
    if (c == U'\n') {
      push(cur);
      cur.clear();
      curW = 0;
      lastBreak = 0;
      continue;
    }
    float adv = m.Advance(cur.empty() ? 0 : cur.back(), c);
    // Spaces never force a wrap: they may run past the edge, and push trims them.
    if (!IsSpace(c) && curW + adv > maxWidth && !cur.empty()) {
      if (IsBreakAnywhere(c)) lastBreak = cur.size();
      std::u32string rest;
      // With no break recorded, rest stays empty and an overlong word is cut right before c.
      if (lastBreak > 0) {
        rest = cur.substr(lastBreak);
        cur.resize(lastBreak);
      }
      push(cur);
      size_t lead = 0;
      while (lead < rest.size() && IsSpace(rest[lead])) ++lead;
      cur = rest.substr(lead);
      curW = m.Width(cur);
      lastBreak = 0;
      adv = m.Advance(cur.empty() ? 0 : cur.back(), c);
    }
    if (IsBreakAnywhere(c) && !cur.empty()) lastBreak = cur.size();
    cur.push_back(c);
    curW += adv;
    if (IsSpace(c) || IsBreakAnywhere(c)) lastBreak = cur.size();
  }
  return lines;
}

}  // namespace

TextLayout LayoutText(Font& font, std::string_view text, const Rect& bounds,
                      const TextSettings& st) {
  for (int attempt = 0;; ++attempt) {
    uint64_t generation = font.atlasGeneration();
    // At least 1, so the division below is defined; unit undoes the rounding. Size 36 at 1.4
    // pixels per unit gives px 50 and unit 0.72, so the em stays 36 units.
    int px = std::max(1, static_cast<int>(std::lround(st.fontSize * st.pixelsPerUnit)));
    Measurer m{font, px, static_cast<float>(st.fontSize) / px};
    std::u32string cps = DecodeUtf8(text);
    float maxW = st.horizontalOverflow == HorizontalWrapMode::Wrap
                     ? bounds.width + 1e-3f
                     : std::numeric_limits<float>::infinity();
    std::vector<std::u32string> lines = BreakLines(m, cps, maxW);

    LineMetrics lm = font.Metrics(px);
    float ascent = lm.ascent * m.unit, descent = lm.descent * m.unit;
    float lineH = lm.lineHeight * m.unit * st.lineSpacing;
    // With ascent 30, descent 10 and lineH 44, three lines take 2 * 44 + 40 = 128 units.
    // Truncating to a height of 100 leaves two (84); the first line stays even when too tall.
    auto blockHeight = [&](size_t n) { return n == 0 ? 0.0f : (n - 1) * lineH + ascent + descent; };
    if (st.verticalOverflow == VerticalWrapMode::Truncate) {
      size_t n = lines.size();
      while (n > 1 && blockHeight(n) > bounds.height + 1e-3f) --n;
      lines.resize(n);
    }

    TextLayout out;
    out.height = blockHeight(lines.size());
    // Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, so col 2, row
    // 1.
    int a = static_cast<int>(st.alignment);
    int col = a % 3, row = a / 3;
    float top = row == 0   ? bounds.y + bounds.height
                : row == 1 ? bounds.y + bounds.height * 0.5f + out.height * 0.5f
                           : bounds.y + out.height;
    const float aw = static_cast<float>(font.atlas()->width()),
                ah = static_cast<float>(font.atlas()->height());
    for (size_t li = 0; li < lines.size(); ++li) {
      float w = m.Width(lines[li]);
      out.lineWidths.push_back(w);
      out.width = std::max(out.width, w);
      float x = col == 0   ? bounds.x
                : col == 1 ? bounds.x + (bounds.width - w) * 0.5f
                           : bounds.x + bounds.width - w;
      float baseline = top - ascent - li * lineH;
      uint32_t prev = 0;
      for (uint32_t c : lines[li]) {
        if (prev) x += font.Kerning(prev, c, px) * m.unit;
        const GlyphInfo& g = font.Glyph(c, px);
        if (g.w > 0 && g.h > 0) {
          float gw = g.w * m.unit, gh = g.h * m.unit;
          float gx = x + g.left * m.unit, gtop = baseline + g.top * m.unit;
          // Atlas places count down from the top; texture coordinates up from the bottom.
          out.glyphs.push_back({{gx, gtop - gh, gw, gh},
                                {g.x / aw, (ah - g.y - g.h) / ah},
                                {(g.x + g.w) / aw, (ah - g.y) / ah},
                                c});
        }
        x += g.advance * m.unit;
        prev = c;
      }
    }
    // The atlas started over mid-way: earlier glyphs moved, lay out once more.
    if (font.atlasGeneration() != generation && attempt == 0) continue;
    return out;
  }
}

// The returned layouts are dropped on purpose: the gain is the glyphs added to the atlas and each
// label's filled cache_.
void PrepareTexts(SceneObject& root) {
  for (Text* t : root.GetComponentsInChildren<Text>(true))
    if (!t->text().empty()) t->Layout();
}

Text::Text() { SetRaycastTarget(false); }

Font& Text::font() const { return font_ ? *font_ : Font::Default(); }

TextSettings Text::Settings(bool wrap, float pixelsPerUnit) const {
  TextSettings s = settings_;
  if (!wrap) s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.pixelsPerUnit = pixelsPerUnit;
  return s;
}

// The key holds the rectangle and pixelsPerUnit but not toScreen: the layout is in local units, so
// moving or rotating a label on screen reuses it. The reference shows the new layout once a later
// call lays out again.
const TextLayout& Text::LayoutIn(const WidgetFrame& frame) const {
  Font& f = font();
  TextSettings s = Settings(true, frame.pixelsPerUnit);
  Cache& c = cache_;
  if (!c.valid || c.text != text_ || !(c.settings == s) || !(c.rect == frame.rect) ||
      c.font != &f || c.generation != f.atlasGeneration()) {
    c.layout = LayoutText(f, text_, frame.rect, s);
    c.valid = true;
    c.text = text_;
    c.settings = s;
    c.rect = frame.rect;
    c.font = &f;
    // Read after the layout, which may itself restart the atlas; an earlier value would force
    // another layout next time.
    c.generation = f.atlasGeneration();
  }
  return c.layout;
}

float Text::preferredWidth() const {
  WidgetFrame fr = rectTransform().Frame();
  TextSettings s = Settings(false, fr.pixelsPerUnit);
  // Truncation would drop lines, and the widest may be among them.
  s.verticalOverflow = VerticalWrapMode::Overflow;
  return LayoutText(font(), text_, fr.rect, s).width;
}

// Depends on the current width, so set that first. Empty text still yields the height of one line.
float Text::preferredHeight() const {
  WidgetFrame fr = rectTransform().Frame();
  TextSettings s = Settings(true, fr.pixelsPerUnit);
  s.verticalOverflow = VerticalWrapMode::Overflow;
  return LayoutText(font(), text_, fr.rect, s).height;
}

void Text::PopulateMesh(UiMesh& mesh, const WidgetFrame& frame) const {
  if (text_.empty()) return;
  const TextLayout& layout = LayoutIn(frame);
  mesh.SetTexture(font().atlas());
  const Affine2& m = frame.toScreen;
  Color c = drawColor();
  for (const PlacedGlyph& g : layout.glyphs) {
    const Rect& q = g.quad;
    mesh.AddQuad({m.Apply({q.x, q.y}), {g.uvMin.x, g.uvMin.y}, c},
                 {m.Apply({q.x, q.y + q.height}), {g.uvMin.x, g.uvMax.y}, c},
                 {m.Apply({q.x + q.width, q.y + q.height}), {g.uvMax.x, g.uvMax.y}, c},
                 {m.Apply({q.x + q.width, q.y}), {g.uvMax.x, g.uvMin.y}, c});
  }
}

}  // namespace engine::ui
