#pragma once
// Pixels: CPU-side RGBA8 textures (uploaded by the renderer on first use and after every
// change), sprites cut out of them, and images read back from the screen.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// An RGBA8 picture, rows from the bottom up (as the screen and GL count them).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool empty() const { return width <= 0 || height <= 0; }
  // Colour of pixel (x, y), y counted from the bottom; transparent black outside.
  Color At(int x, int y) const;
  // Writes a PNG (top row first, as PNG viewers expect). False with a log line on failure.
  bool WritePng(const std::filesystem::path& path) const;
  // Reads a PNG; throws std::runtime_error naming the file when it cannot.
  static Image LoadPng(const std::filesystem::path& path);
};

class Texture {
 public:
  Texture(int width, int height);
  explicit Texture(Image image);

  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const Image& image() const { return image_; }
  // Editable pixels; call MarkChanged() afterwards.
  Image& pixels() { return image_; }
  void MarkChanged() { ++version_; }
  uint64_t version() const { return version_; }
  uint64_t id() const { return id_; }

  bool filterLinear = true;
  bool repeat = false;
  // Kept on the device while nothing draws it: the interface's sprite sheets, which a
  // panel would otherwise upload again at its first showing after a few seconds unseen.
  bool keepOnDevice = false;
  std::string name;

  // Throws std::runtime_error naming the file when it cannot be read.
  static std::shared_ptr<Texture> LoadPng(const std::filesystem::path& path);
  // A shared 1x1 white texture (untextured drawing).
  static std::shared_ptr<Texture> White();

 private:
  Image image_;
  uint64_t version_ = 1;
  uint64_t id_ = 0;
};

// A rectangle of a texture with a pivot, as placed in the world or in the interface.
struct Sprite {
  std::shared_ptr<Texture> texture;
  Vec4 rect{0};            // x, y, width, height in texture pixels (bottom-left origin)
  Vec2 pivot{0.5f, 0.5f};  // normalised within rect
  float pixelsPerUnit = 100.0f;
  Vec4 border{0};  // left, bottom, right, top in pixels (nine-slice)
  std::string name;

  // The whole texture as a sprite.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture,
                                        float pixelsPerUnit = 100.0f);
  Vec2 size() const { return {rect.z, rect.w}; }
  // Texture coordinates (u0, v0, u1, v1) of rect.
  Vec4 uv() const;
};

}  // namespace engine
