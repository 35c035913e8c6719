#pragma once
// Authored content: JSON files under the content folder, read through one reader that knows
// where it stands, so every error names the file and the JSON path ("content/skins.json:
// $.heroes[2].price: expected an integer"). The JSON library stays behind this header.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string path, const std::string& message)
      : std::runtime_error(file + ": " + path + ": " + message),
        file_(std::move(file)),
        path_(std::move(path)) {}
  const std::string& file() const { return file_; }
  const std::string& jsonPath() const { return path_; }

 private:
  std::string file_;
  std::string path_;
};

class ContentDocument;

// A position inside a loaded document. Reads of a missing or mistyped field throw a
// ContentError naming the file and the path; the forms with a default only throw when the
// field is present with the wrong type.
class ContentNode {
 public:
  bool Has(std::string_view field) const;
  bool IsNull() const;
  bool IsObject() const;
  bool IsArray() const;
  size_t Size() const;  // elements of an array, members of an object

  int32_t Int(std::string_view field) const;
  int32_t Int(std::string_view field, int32_t fallback) const;
  float Float(std::string_view field) const;
  float Float(std::string_view field, float fallback) const;
  bool Bool(std::string_view field) const;
  bool Bool(std::string_view field, bool fallback) const;
  std::string String(std::string_view field) const;
  std::string String(std::string_view field, std::string_view fallback) const;
  Vec2 Vector2(std::string_view field) const;  // [x, y]
  Vec2 Vector2(std::string_view field, Vec2 fallback) const;
  Vec3 Vector3(std::string_view field) const;  // [x, y, z]
  Vec3 Vector3(std::string_view field, Vec3 fallback) const;
  Color Colour(std::string_view field) const;  // "#rrggbb", "#rrggbbaa" or [r, g, b, a]
  Color Colour(std::string_view field, Color fallback) const;

  ContentNode Child(std::string_view field) const;  // required
  std::optional<ContentNode> Optional(std::string_view field) const;
  // The elements of an array field; an absent field is an empty array.
  std::vector<ContentNode> Array(std::string_view field) const;
  // This node as an array.
  std::vector<ContentNode> Elements() const;
  std::vector<std::string> Keys() const;

  // This node's own value.
  int32_t AsInt() const;
  float AsFloat() const;
  bool AsBool() const;
  std::string AsString() const;

  const std::string& file() const;
  const std::string& path() const { return path_; }
  // A ContentError at this node (or at a field of it).
  [[noreturn]] void Fail(const std::string& message) const;
  [[noreturn]] void Fail(std::string_view field, const std::string& message) const;

 private:
  friend class ContentDocument;
  struct Doc;
  ContentNode(std::shared_ptr<const Doc> doc, const void* json, std::string path)
      : doc_(std::move(doc)), json_(json), path_(std::move(path)) {}
  ContentNode At(std::string_view field) const;

  std::shared_ptr<const Doc> doc_;
  const void* json_ = nullptr;
  std::string path_;
};

class ContentDocument {
 public:
  // Throws ContentError (path "$") when the file is missing or is not JSON.
  static ContentDocument Load(const std::filesystem::path& file);
  static ContentDocument Parse(std::string_view text, std::string fileName);
  ContentNode Root() const;
  const std::string& file() const;

 private:
  std::shared_ptr<const ContentNode::Doc> doc_;
};

// The content folder: --content-dir / DR_CONTENT_DIR, else the source tree's content/.
class Content {
 public:
  static std::filesystem::path Dir();
  static void Override(std::filesystem::path dir) { override_ = std::move(dir); }
  static std::filesystem::path File(std::string_view relative) { return Dir() / relative; }
  // A built-in text resource by name: content/resources/<name>.json.
  static ContentDocument Resource(std::string_view name);

 private:
  static inline std::filesystem::path override_;
};

// Collects problems instead of stopping at the first, for the validator and for loaders that
// want to report everything that is wrong with a file at once.
class ContentProblems {
 public:
  // Runs fn; a ContentError it throws is recorded and false returned.
  bool Check(const std::function<void()>& fn);
  void Add(std::string file, std::string path, std::string message);
  bool empty() const { return lines_.empty(); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace engine
