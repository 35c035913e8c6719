#pragma once
// The interface's sprites are the renderer's sprites (engine/render/texture.h), so one
// picture serves a world sprite and a widget alike. The art build packs content/art/*.svg
// into atlases (see artpack/); SpriteLibrary loads them once with stb_image.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine::ui {

using SpritePtr = std::shared_ptr<Sprite>;
using TexturePtr = std::shared_ptr<Texture>;

// Texture coordinates of a point given in 0..1 of the sprite (v up from the bottom, as
// the texture's rows count).
Vec2 SpriteUV(const Sprite& s, Vec2 normalized);
inline float SpriteAspect(const Sprite& s) { return s.rect.w > 0 ? s.rect.z / s.rect.w : 1.0f; }
inline bool HasBorder(const Sprite& s) {
  return s.border.x > 0 || s.border.y > 0 || s.border.z > 0 || s.border.w > 0;
}

class SpriteLibrary {
 public:
  // The game's sprites, loaded from the built atlases on first use. The folder is taken
  // from DR_ART_DIR when set, otherwise the build's art folder.
  static SpriteLibrary& Default();
  static std::filesystem::path DefaultArtDir();

  // Loads an atlas index (ui_atlas.txt) and its pages from `dir`. Throws
  // std::runtime_error naming the file (and line) on a missing or malformed file.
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
