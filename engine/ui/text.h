#pragma once
// A text label: UTF-8 string, size, colour, alignment, wrapping. Laid out in canvas units
// and rasterised at the screen's pixel size so it stays sharp at every resolution.

#include <string>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct PlacedGlyph {
  Rect quad;   // local units
  Vec2 uvMin;  // atlas texture coordinates of the bottom-left corner
  Vec2 uvMax;  // and of the top-right one
  uint32_t codepoint = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  std::vector<float> lineWidths;  // units
  float width = 0;                // widest line, units
  float height = 0;               // all lines, units
};

struct TextSettings {
  int fontSize = 36;  // canvas units (em size)
  float lineSpacing = 1.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
  float pixelsPerUnit = 1.0f;  // screen pixels per canvas unit (rasterising size)
  friend bool operator==(const TextSettings&, const TextSettings&) = default;
};

// Lays out `text` in `bounds` (local units). Glyphs missing from the atlas are added.
TextLayout LayoutText(Font& font, std::string_view text, const Rect& bounds,
                      const TextSettings& settings);

// Lays out every label under `root`, shown or hidden, as it would be drawn now: what a
// panel needs is rasterised before its first showing, not in that frame.
void PrepareTexts(SceneObject& root);

class Text : public Graphic {
 public:
  Text();

  const std::string& text() const { return text_; }
  void SetText(std::string s) { text_ = std::move(s); }
  int fontSize() const { return settings_.fontSize; }
  void SetFontSize(int size) { settings_.fontSize = std::max(1, size); }
  TextAnchor alignment() const { return settings_.alignment; }
  void SetAlignment(TextAnchor a) { settings_.alignment = a; }
  float lineSpacing() const { return settings_.lineSpacing; }
  void SetLineSpacing(float s) { settings_.lineSpacing = s; }
  HorizontalWrapMode horizontalOverflow() const { return settings_.horizontalOverflow; }
  void SetHorizontalOverflow(HorizontalWrapMode m) { settings_.horizontalOverflow = m; }
  VerticalWrapMode verticalOverflow() const { return settings_.verticalOverflow; }
  void SetVerticalOverflow(VerticalWrapMode m) { settings_.verticalOverflow = m; }
  // The font; the game's default font when not set.
  Font& font() const;
  void SetFont(Font* f) { font_ = f; }

  // Size the text needs unwrapped, and its height wrapped to the current width (units).
  float preferredWidth() const;
  float preferredHeight() const;
  // The layout as it would be drawn now.
  TextLayout Layout() const { return LayoutIn(rectTransform().Frame()); }
  // The layout inside `frame`; kept until the text, its settings or its size change.
  const TextLayout& LayoutIn(const WidgetFrame& frame) const;

  using Graphic::PopulateMesh;
  void PopulateMesh(UiMesh& mesh, const WidgetFrame& frame) const override;

 private:
  TextSettings Settings(bool wrap, float pixelsPerUnit) const;

  struct Cache {
    bool valid = false;
    std::string text;
    TextSettings settings;
    Rect rect;
    const Font* font = nullptr;
    uint64_t generation = 0;
    TextLayout layout;
  };

  std::string text_;
  TextSettings settings_;
  Font* font_ = nullptr;
  mutable Cache cache_;
};

}  // namespace engine::ui
