/*
 * Loads TrueType faces into a fallback chain and rasterises their glyphs on demand into one atlas
 * texture. Glyph picks the face, looks in the cache and, on a miss, places and draws the bitmap.
 * When the atlas is full it is cleared and its generation goes up, which makes atlas positions
 * handed out earlier stale. Kerning and Metrics measure without touching the atlas. At least one
 * face must be added before Glyph is called.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <stb_truetype.h>

namespace engine::ui {

namespace {
constexpr int kAtlasSize = 1024;
constexpr int kGlyphPad = 1;
}  // namespace

// `info` keeps a pointer into `data`, so the bytes must stay in place, unresized, for as long as
// the face is used.
struct Font::Face {
  std::filesystem::path file;
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;  // font units
  float EmScale(int px) const {
    return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(px));
  }
};

Font::Font() : atlas_(std::make_shared<Texture>(kAtlasSize, kAtlasSize)) {
  atlas_->name = "glyphs";
  atlas_->keepOnDevice = true;
  ClearAtlas();
}

// Defined here because destroying the faces needs the complete Face type, which the header only
// declares.
Font::~Font() = default;

void Font::AddFace(const std::filesystem::path& file) {
  auto f = std::make_unique<Face>();
  f->file = file;
  // Opened at the end, so that tellg gives the file size.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error(file.string() + ": cannot open font");
  // In one read: copied character by character, the 4 MB Chinese face made loading the
  // font take 19 ms instead of 8.
  const std::streamoff size = in.tellg();
  if (size < 0) throw std::runtime_error(file.string() + ": cannot read font");
  f->data.resize(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(f->data.data()), size))
    throw std::runtime_error(file.string() + ": cannot read font");
  int offset = stbtt_GetFontOffsetForIndex(f->data.data(), 0);
  if (f->data.size() < 12 || offset < 0 || !stbtt_InitFont(&f->info, f->data.data(), offset))
    throw std::runtime_error(file.string() + ": not a TrueType font");
  stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->lineGap);
  faces_.push_back(std::move(f));
}

size_t Font::faceCount() const { return faces_.size(); }

std::unique_ptr<Font> Font::FromList(const std::filesystem::path& listFile) {
  std::ifstream in(listFile);
  if (!in) throw std::runtime_error(listFile.string() + ": cannot open the font list");
  auto font = std::make_unique<Font>();
  std::string line;
  std::string missing;
  while (std::getline(in, line)) {
    // On a blank line the search returns npos, and the erase then empties the line, which is
    // skipped below.
    line.erase(0, line.find_first_not_of(" \t"));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
      line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::filesystem::path p(line);
    if (p.is_relative()) p = listFile.parent_path() / p;
    // Only an absent file is skipped; one that exists but cannot be read or parsed makes AddFace
    // throw and ends the whole load.
    if (!std::filesystem::exists(p)) {
      missing += " " + p.string();
      continue;
    }
    font->AddFace(p);
  }
  if (font->faceCount() == 0)
    throw std::runtime_error(listFile.string() + ": none of the listed fonts exists:" + missing);
  return font;
}

Font& Font::Default() {
  // Built on the first call, so later changes to the environment variable have no effect. If
  // loading throws, the next call tries again.
  static std::unique_ptr<Font> font = [] {
    std::filesystem::path content = DR_DEFAULT_CONTENT_DIR;
    if (const char* env = std::getenv("DR_CONTENT_DIR"); env && *env) content = env;
    return FromList(content / "fonts.txt");
  }();
  return *font;
}

std::pair<int, int> Font::FaceAndGlyph(uint32_t cp) const {
  for (size_t i = 0; i < faces_.size(); ++i)
    if (int g = stbtt_FindGlyphIndex(&faces_[i]->info, static_cast<int>(cp)); g != 0)
      return {static_cast<int>(i), g};
  // Glyph 0 is the missing-glyph box in TrueType, so all unknown characters share one cache entry
  // per size.
  return {0, 0};
}

bool Font::HasGlyph(uint32_t cp) const { return FaceAndGlyph(cp).second != 0; }

void Font::ClearAtlas() {
  glyphs_.clear();
  auto& px = atlas_->pixels().rgba;
  // Transparent white rather than black: Glyph writes only alpha, and filtering at a glyph's edge
  // then mixes in no dark colour.
  for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255, px[i + 3] = 0;
  shelfX_ = 0;
  shelfY_ = 0;
  shelfH_ = 0;
  ++generation_;
  atlas_->MarkChanged();
}

float Font::atlasFill() const {
  return static_cast<float>(shelfY_ + shelfH_) / static_cast<float>(kAtlasSize);
}

// Fills shelves from left to right; a new shelf starts below the tallest glyph of the last. At x
// 1000 a width of 30 would reach 1030, past 1024, so it wraps. A failed call may already have
// moved to a new shelf, which is harmless as Glyph then clears the atlas.
bool Font::Place(int w, int h, int& x, int& y) {
  if (w > kAtlasSize || h > kAtlasSize) return false;
  if (shelfX_ + w > kAtlasSize) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h > kAtlasSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

// The returned reference points into the glyph map. Later insertions leave it valid, but it dies
// when the atlas is cleared, which another call to Glyph can cause.
const GlyphInfo& Font::Glyph(uint32_t cp, int pixelSize) {
  if (faces_.empty()) throw std::logic_error("font has no faces");
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto [fi, g] = FaceAndGlyph(cp);
  auto key = std::make_tuple(fi, g, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  const Face& f = *faces_[static_cast<size_t>(fi)];
  float scale = f.EmScale(pixelSize);
  GlyphInfo info;
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&f.info, g, &adv, &lsb);
  info.advance = adv * scale;
  int x0, y0, x1, y1;
  stbtt_GetGlyphBitmapBox(&f.info, g, scale, scale, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  // Blank glyphs such as the space have an empty box; they are cached with their advance alone and
  // take no atlas room.
  if (w > 0 && h > 0) {
    int ax, ay;
    if (!Place(w + kGlyphPad, h + kGlyphPad, ax, ay)) {
      ClearAtlas();
      // A glyph too big even for an empty atlas is cached with zero size, so it still advances the
      // pen but has no bitmap, and asking again does not clear the atlas each time.
      if (!Place(w + kGlyphPad, h + kGlyphPad, ax, ay)) return glyphs_[key] = info;
    }
    std::vector<unsigned char> bmp(static_cast<size_t>(w) * h);
    stbtt_MakeGlyphBitmap(&f.info, bmp.data(), w, h, w, scale, scale, g);
    // The bitmap's rows run top down; the texture's bottom up.
    auto& px = atlas_->pixels().rgba;
    for (int yy = 0; yy < h; ++yy) {
      // With ay 0, the bitmap's first row goes to texture row 1023, the top one.
      size_t row = static_cast<size_t>(kAtlasSize - 1 - (ay + yy)) * kAtlasSize;
      for (int xx = 0; xx < w; ++xx)
        px[(row + static_cast<size_t>(ax + xx)) * 4 + 3] = bmp[static_cast<size_t>(yy) * w + xx];
    }
    atlas_->MarkChanged();
    info.x = ax;
    info.y = ay;
    info.w = w;
    info.h = h;
    info.left = static_cast<float>(x0);
    // stb_truetype measures y downwards from the baseline, so a y0 of -12 means the top lies 12
    // pixels above it.
    info.top = static_cast<float>(-y0);
  }
  return glyphs_[key] = info;
}

// If the text needs more room than the atlas has, only the glyphs placed since the last restart
// remain cached.
void Font::Prepare(std::string_view text, int pixelSize) {
  for (uint32_t cp : DecodeUtf8(text))
    if (cp != '\n' && cp != '\r') Glyph(cp, pixelSize);
}

float Font::Kerning(uint32_t a, uint32_t b, int pixelSize) const {
  auto [fa, ga] = FaceAndGlyph(a);
  auto [fb, gb] = FaceAndGlyph(b);
  if (fa != fb || ga == 0 || gb == 0) return 0;
  const Face& f = *faces_[static_cast<size_t>(fa)];
  return stbtt_GetGlyphKernAdvance(&f.info, ga, gb) * f.EmScale(pixelSize);
}

// Uses the first face alone, so fallback characters do not change the line height. The font's
// descent is negative: ascent 800, descent -200 and gap 100 at scale 0.02 give 16, 4 and 22
// pixels.
LineMetrics Font::Metrics(int pixelSize) const {
  if (faces_.empty()) return {};
  const Face& f = *faces_.front();
  float s = f.EmScale(std::max(1, pixelSize));
  return {f.ascent * s, -f.descent * s, (f.ascent - f.descent + f.lineGap) * s};
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t extra = 0;
    uint32_t cp = 0;
    if ((c >> 5) == 0x6)
      extra = 1, cp = c & 0x1Fu;
    else if ((c >> 4) == 0xE)
      extra = 2, cp = c & 0x0Fu;
    else if ((c >> 3) == 0x1E)
      extra = 3, cp = c & 0x07u;
    // A sequence cut short or broken by a non-continuation byte is one bad character;
    // overlong forms, surrogates and values past U+10FFFF are bad byte by byte.
    size_t good = 0;
    // For E4 BD 41 this stops after one good byte: E4 BD becomes a single U+FFFD and 41 is then
    // read as 'A'.
    while (good < extra && i + 1 + good < s.size() &&
           (static_cast<unsigned char>(s[i + 1 + good]) >> 6) == 0x2) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + 1 + good]) & 0x3Fu);
      ++good;
    }
    if (extra == 0 || good < extra) {
      out.push_back(0xFFFD);
      i += 1 + good;
      continue;
    }
    // The smallest code point allowed for each count of extra bytes. C0 80 decodes to 0, below
    // 0x80, so it is rejected and yields two U+FFFD, one per byte.
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

}  // namespace engine::ui
