#pragma once
// Fonts: a chain of TrueType faces tried in order for each character (DejaVu Sans for
// Latin, then Droid Sans Fallback for Chinese), rasterised with stb_truetype into one
// glyph atlas shared by every text.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/ui/sprite.h"

namespace engine::ui {

struct GlyphInfo {
  int x = 0, y = 0, w = 0, h = 0;  // place in the atlas (pixels, y down from the top)
  float left = 0;                  // bitmap left edge from the pen, pixels
  float top = 0;                   // bitmap top edge above the baseline, pixels
  float advance = 0;               // pen advance, pixels
};

struct LineMetrics {
  float ascent = 0;      // above the baseline, pixels
  float descent = 0;     // below the baseline, pixels (positive)
  float lineHeight = 0;  // baseline to baseline, pixels
};

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Adds a face at the end of the fallback chain. Throws std::runtime_error naming the
  // file when it cannot be read or is not a font.
  void AddFace(const std::filesystem::path& file);
  size_t faceCount() const;

  // The game's font, from the list in content/fonts.txt (DR_CONTENT_DIR overrides the
  // content folder). Throws when no listed face can be loaded.
  static Font& Default();
  // Loads the faces listed in `listFile` (one path per line, '#' comments; relative
  // paths are taken from the list's folder). Missing files are skipped; throws when none
  // loads.
  static std::unique_ptr<Font> FromList(const std::filesystem::path& listFile);

  // Whether some face has a glyph for `codepoint`.
  bool HasGlyph(uint32_t codepoint) const;
  // The glyph for `codepoint` at `pixelSize` (em size), rasterised into the atlas on
  // first use. Characters no face has use the first face's missing-glyph box.
  const GlyphInfo& Glyph(uint32_t codepoint, int pixelSize);
  // Rasterises every glyph of the UTF-8 `text` at `pixelSize` ahead of its first drawing.
  void Prepare(std::string_view text, int pixelSize);
  // Kerning between two characters (pixels; 0 across faces).
  float Kerning(uint32_t a, uint32_t b, int pixelSize) const;
  LineMetrics Metrics(int pixelSize) const;

  // The glyph atlas (alpha in the fourth channel, white elsewhere; rows bottom up).
  const TexturePtr& atlas() const { return atlas_; }
  // Drops every cached glyph; the atlas starts over. Happens by itself when it is full.
  void ClearAtlas();
  size_t cachedGlyphCount() const { return glyphs_.size(); }
  // How much of the atlas's height the placed glyphs take, 0 to 1.
  float atlasFill() const;
  // Counts atlas restarts, so a layout can tell its earlier glyphs moved.
  uint64_t atlasGeneration() const { return generation_; }

 private:
  struct Face;
  std::pair<int, int> FaceAndGlyph(uint32_t codepoint) const;
  bool Place(int w, int h, int& x, int& y);

  std::vector<std::unique_ptr<Face>> faces_;
  std::map<std::tuple<int, int, int>, GlyphInfo> glyphs_;  // (face, glyph, size)
  TexturePtr atlas_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  uint64_t generation_ = 0;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view s);

}  // namespace engine::ui
