#include "engine/ui/sprite.h"

#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/core/async.h"

namespace engine::ui {

Vec2 SpriteUV(const Sprite& s, Vec2 n) {
  if (!s.texture || s.texture->width() == 0 || s.texture->height() == 0) return n;
  return {(s.rect.x + n.x * s.rect.z) / static_cast<float>(s.texture->width()),
          (s.rect.y + n.y * s.rect.w) / static_cast<float>(s.texture->height())};
}

SpriteLibrary& SpriteLibrary::Default() {
  static SpriteLibrary lib = [] {
    SpriteLibrary l;
    l.LoadFolder(DefaultArtDir());
    return l;
  }();
  return lib;
}

std::filesystem::path SpriteLibrary::DefaultArtDir() {
  if (const char* env = std::getenv("DR_ART_DIR"); env && *env) return env;
  return DR_DEFAULT_ART_DIR;
}

// Index format, one record per line (pixel rectangles with the origin at the top left,
// as the packer and image files count):
//   page <index> <file>
//   sprite <name> <page> <x> <y> <w> <h> <left> <bottom> <right> <top>
void SpriteLibrary::LoadFolder(const std::filesystem::path& dir) {
  std::filesystem::path index = dir / "ui_atlas.txt";
  std::ifstream in(index);
  if (!in)
    throw std::runtime_error(index.string() + ": cannot open the atlas index (was the art built?)");
  struct Record {
    int lineNo;
    std::string line;
  };
  std::vector<Record> sprites;
  // The pages are decoded side by side, each on a worker thread: one after another they
  // took a tenth of a second of start-up.
  std::vector<std::future<Image>> decoding;
  std::vector<std::string> pageFiles;
  std::string line;
  int lineNo = 0;
  auto fail = [&](int at, const std::string& why) {
    throw std::runtime_error(index.string() + ":" + std::to_string(at) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string kind;
    ls >> kind;
    if (kind == "page") {
      size_t idx = 0;
      std::string file;
      if (!(ls >> idx >> file)) fail(lineNo, "malformed page record");
      if (idx != decoding.size()) fail(lineNo, "pages must be listed in order");
      decoding.push_back(engine::Async([path = dir / file] { return Image::LoadPng(path); }));
      pageFiles.push_back(file);
    } else if (kind == "sprite") {
      sprites.push_back({lineNo, line});
    } else {
      fail(lineNo, "unknown record '" + kind + "'");
    }
  }
  std::vector<TexturePtr> pages;
  for (size_t p = 0; p < decoding.size(); ++p) {
    auto tex = std::make_shared<Texture>(decoding[p].get());  // rethrows a page that cannot be read
    tex->name = pageFiles[p];
    tex->keepOnDevice = true;
    pages.push_back(std::move(tex));
  }
  for (const Record& r : sprites) {
    std::istringstream ls(r.line);
    std::string kind;
    ls >> kind;
    auto s = std::make_shared<Sprite>();
    size_t page = 0;
    int x = 0, y = 0, w = 0, h = 0;
    if (!(ls >> s->name >> page >> x >> y >> w >> h >> s->border.x >> s->border.y >> s->border.z >>
          s->border.w))
      fail(r.lineNo, "malformed sprite record");
    if (page >= pages.size()) fail(r.lineNo, "sprite '" + s->name + "' names a missing page");
    s->texture = pages[page];
    int pw = s->texture->width(), ph = s->texture->height();
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > pw || y + h > ph)
      fail(r.lineNo, "sprite '" + s->name + "' lies outside its page");
    // Textures keep their rows from the bottom up.
    s->rect = Vec4(x, ph - y - h, w, h);
    std::string name = s->name;
    sprites_[name] = std::move(s);
  }
}

SpritePtr SpriteLibrary::Find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : it->second;
}

SpritePtr SpriteLibrary::Get(std::string_view name) const {
  if (auto s = Find(name)) return s;
  throw std::out_of_range("no sprite named '" + std::string(name) + "' in the interface atlases");
}

}  // namespace engine::ui
