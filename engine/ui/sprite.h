#pragma once
// Sprites: named rectangles of an atlas texture. The art build packs content/art/*.svg
// into atlases (see artpack/); SpriteLibrary loads them once with stb_image.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/ui/texture.h"

namespace engine::ui {

struct Sprite {
  std::string name;
  TexturePtr texture;
  // Pixel rectangle inside the texture (origin top left, as the texture's rows).
  int x = 0, y = 0, width = 0, height = 0;
  // Nine-slice borders in pixels: left, bottom, right, top. All zero: not sliceable.
  Vec4 border{0};

  Vec2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
  float aspect() const { return height > 0 ? static_cast<float>(width) / height : 1.0f; }
  bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
  // Texture coordinates of a point given in 0..1 of the sprite (v up, from the bottom).
  Vec2 UV(Vec2 normalized) const;

  // A sprite owning a fresh texture of the given pixels (tests, generated art).
  static std::shared_ptr<const Sprite> FromPixels(std::string name, int w, int h, std::vector<uint8_t> rgba);
};

using SpritePtr = std::shared_ptr<const Sprite>;

class SpriteLibrary {
 public:
  // The game's sprites, loaded from the built atlases on first use. The folder is taken
  // from DR_ART_DIR when set, otherwise the build's art folder.
  static SpriteLibrary& Default();
  static std::filesystem::path DefaultArtDir();

  // Loads an atlas index (ui_atlas.txt) and its pages from `dir`. Throws
  // std::runtime_error naming the file on a missing or malformed file.
  void LoadFolder(const std::filesystem::path& dir);

  // The named sprite, or null when there is none.
  SpritePtr Find(std::string_view name) const;
  // The named sprite; throws std::out_of_range naming it when absent.
  SpritePtr Get(std::string_view name) const;
  size_t size() const { return sprites_.size(); }
  const std::map<std::string, SpritePtr, std::less<>>& all() const { return sprites_; }

 private:
  std::map<std::string, SpritePtr, std::less<>> sprites_;
};

}  // namespace engine::ui
