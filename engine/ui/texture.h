#pragma once
// Pixels the interface draws with: sprite atlases and the glyph atlas. They live on the
// CPU; the renderer uploads a texture when it first sees it and again when `version` moves.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::ui {

struct Texture2D {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows from the top
  uint64_t version = 1;       // bumped whenever the pixels change

  uint8_t* PixelAt(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
  const uint8_t* PixelAt(int x, int y) const {
    return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  }
};

using TexturePtr = std::shared_ptr<Texture2D>;

}  // namespace engine::ui
