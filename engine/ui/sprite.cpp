#include "engine/ui/sprite.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <stb_image.h>

namespace engine::ui {

Vec2 Sprite::UV(Vec2 n) const {
  if (!texture || texture->width == 0 || texture->height == 0) return n;
  return {(x + n.x * width) / static_cast<float>(texture->width),
          (y + (1.0f - n.y) * height) / static_cast<float>(texture->height)};
}

SpritePtr Sprite::FromPixels(std::string name, int w, int h, std::vector<uint8_t> rgba) {
  if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4)
    throw std::invalid_argument("sprite '" + name + "': pixel buffer does not match its size");
  auto tex = std::make_shared<Texture2D>();
  tex->name = name;
  tex->width = w;
  tex->height = h;
  tex->rgba = std::move(rgba);
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->texture = std::move(tex);
  s->width = w;
  s->height = h;
  return s;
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

namespace {

TexturePtr LoadPage(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!px) throw std::runtime_error(file.string() + ": cannot load image (" + stbi_failure_reason() + ")");
  auto tex = std::make_shared<Texture2D>();
  tex->name = file.filename().string();
  tex->width = w;
  tex->height = h;
  tex->rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
  stbi_image_free(px);
  return tex;
}

}  // namespace

// Index format, one record per line:
//   page <index> <file>
//   sprite <name> <page> <x> <y> <w> <h> <left> <bottom> <right> <top>
void SpriteLibrary::LoadFolder(const std::filesystem::path& dir) {
  std::filesystem::path index = dir / "ui_atlas.txt";
  std::ifstream in(index);
  if (!in) throw std::runtime_error(index.string() + ": cannot open the atlas index (was the art built?)");
  std::vector<TexturePtr> pages;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string kind;
    ls >> kind;
    auto fail = [&](const std::string& why) {
      throw std::runtime_error(index.string() + ":" + std::to_string(lineNo) + ": " + why);
    };
    if (kind == "page") {
      size_t idx = 0;
      std::string file;
      if (!(ls >> idx >> file)) fail("malformed page record");
      if (idx != pages.size()) fail("pages must be listed in order");
      pages.push_back(LoadPage(dir / file));
    } else if (kind == "sprite") {
      auto s = std::make_shared<Sprite>();
      size_t page = 0;
      if (!(ls >> s->name >> page >> s->x >> s->y >> s->width >> s->height >> s->border.x >> s->border.y >>
            s->border.z >> s->border.w))
        fail("malformed sprite record");
      if (page >= pages.size()) fail("sprite '" + s->name + "' names a missing page");
      s->texture = pages[page];
      if (s->x < 0 || s->y < 0 || s->width <= 0 || s->height <= 0 || s->x + s->width > s->texture->width ||
          s->y + s->height > s->texture->height)
        fail("sprite '" + s->name + "' lies outside its page");
      std::string name = s->name;
      sprites_[name] = std::move(s);
    } else {
      fail("unknown record '" + kind + "'");
    }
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
