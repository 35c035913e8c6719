/*
 * Moves RGBA8 pixels between PNG files and memory and describes sprites as rectangles of textures.
 * Rows are kept bottom-up in memory, so both loading and saving turn the picture over. Every
 * constructor that takes a size or an image draws a fresh id from one shared counter.
 */
#include "engine/render/texture.h"

#include <atomic>
#include <stdexcept>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/core/log.h"

namespace engine {
namespace {
// Atomic, so textures built on different threads get different ids; counting from 1 leaves 0
// unused.
std::atomic<uint64_t> g_nextTextureId{1};
}

Color Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // Widened before multiplying so that large images don't overflow int. With width 10, pixel (3,
  // 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const uint8_t* p =
      &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Image::WritePng(const std::filesystem::path& path) const {
  if (empty()) {
    Log::Error("screenshot: nothing to write to " + path.string());
    return false;
  }
  // PNG rows run top-down; ours bottom-up: write with a negative stride from the top row.
  const size_t stride = static_cast<size_t>(width) * 4;
  // For a 2x3 image the stride is 8: writing starts at byte 16, then steps to 8 and 0. The empty
  // check above keeps height - 1 from going negative.
  const uint8_t* top = rgba.data() + stride * static_cast<size_t>(height - 1);
  if (!stbi_write_png(path.string().c_str(), width, height, 4, top, -static_cast<int>(stride))) {
    Log::Error("cannot write PNG " + path.string());
    return false;
  }
  return true;
}

Image Image::LoadPng(const std::filesystem::path& path) {
  int w = 0, h = 0, n = 0;
  // Applies to the calling thread and stays set there after this call.
  stbi_set_flip_vertically_on_load_thread(1);
  // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count.
  uint8_t* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    throw std::runtime_error("cannot read image " + path.string() + ": " +
                             (why ? why : "unknown error"));
  }
  Image img{w, h,
            std::vector<uint8_t>(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4)};
  stbi_image_free(data);
  return img;
}

// A negative size gets an empty buffer. Otherwise every byte is 255, opaque white, which White()
// relies on.
Texture::Texture(int w, int h)
    : image_{w, h,
             std::vector<uint8_t>(
                 static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 4,
                 255)},
      id_(g_nextTextureId++) {}

Texture::Texture(Image image) : image_(std::move(image)), id_(g_nextTextureId++) {}

std::shared_ptr<Texture> Texture::LoadPng(const std::filesystem::path& path) {
  auto t = std::make_shared<Texture>(Image::LoadPng(path));
  t->name = path.stem().string();
  return t;
}

std::shared_ptr<Texture> Texture::White() {
  static std::shared_ptr<Texture> white = [] {
    auto t = std::make_shared<Texture>(1, 1);
    t->name = "White";
    return t;
  }();
  return white;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float ppu) {
  auto s = std::make_shared<Sprite>();
  s->rect = Vec4(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  s->name = texture->name;
  s->pixelsPerUnit = ppu;
  // Moved last, since the lines above still read the texture, which must not be null.
  s->texture = std::move(texture);
  return s;
}

// Rect (32, 0, 32, 64) on a 128x64 texture gives (0.25, 0, 0.5, 1). Without a usable texture the
// full range is returned, avoiding a division by zero.
Vec4 Sprite::uv() const {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return {0, 0, 1, 1};
  float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  return {rect.x / tw, rect.y / th, (rect.x + rect.z) / tw, (rect.y + rect.w) / th};
}

}  // namespace engine
