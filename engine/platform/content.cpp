/*
 * Reads JSON content into typed values and turns each mismatch into a ContentError naming the file
 * and the place in it. ContentDocument parses the text and hands out a root node; nodes step down
 * through At and Elements, extending a path such as "$.waves[2].speed" as they go. The typed
 * getters rest on those two and the As methods, which check kind and range before converting.
 * ContentProblems collects such errors as lines, so a caller can carry on past the first.
 */
#include "engine/platform/content.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/platform/atomic_file.h"

namespace engine {

using Json = nlohmann::json;

// Nodes keep raw pointers into json, so the tree must not be altered once nodes have been handed
// out.
struct ContentNode::Doc {
  std::string file;
  Json json;
};

namespace {

// Nodes hold their value as an untyped pointer; the cast holds because Root, At and Elements pass
// addresses of Json values only.
const Json& J(const void* p) { return *static_cast<const Json*>(p); }

std::string FieldPath(const std::string& base, std::string_view field) {
  return base + "." + std::string(field);
}

const char* KindName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "true/false";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    default:
      return "an unknown value";
  }
}

}  // namespace

const std::string& ContentNode::file() const { return doc_->file; }

void ContentNode::Fail(const std::string& message) const {
  throw ContentError(doc_->file, path_, message);
}

void ContentNode::Fail(std::string_view field, const std::string& message) const {
  throw ContentError(doc_->file, FieldPath(path_, field), message);
}

bool ContentNode::IsNull() const { return J(json_).is_null(); }
bool ContentNode::IsObject() const { return J(json_).is_object(); }
bool ContentNode::IsArray() const { return J(json_).is_array(); }
// The library counts a plain number or string as size 1; here anything but an object or array is
// 0.
size_t ContentNode::Size() const { return J(json_).is_structured() ? J(json_).size() : 0; }

// A field that is present but null counts as there, so callers with a default get a type error for
// it, not the default.
bool ContentNode::Has(std::string_view field) const {
  const Json& j = J(json_);
  return j.is_object() && j.find(field) != j.end();
}

// A wrong kind is reported at this node's own path, a missing field at the path the field would
// have had.
ContentNode ContentNode::At(std::string_view field) const {
  const Json& j = J(json_);
  if (!j.is_object()) Fail("expected an object, found " + std::string(KindName(j)));
  auto it = j.find(field);
  if (it == j.end()) Fail(field, "missing");
  return ContentNode(doc_, &*it, FieldPath(path_, field));
}

ContentNode ContentNode::Child(std::string_view field) const { return At(field); }

// Also empty when this node is not an object, where At would throw.
std::optional<ContentNode> ContentNode::Optional(std::string_view field) const {
  if (!Has(field)) return std::nullopt;
  return At(field);
}

// Each element carries its index in its path, so a bad third entry of "$.waves" is reported at
// "$.waves[2]".
std::vector<ContentNode> ContentNode::Elements() const {
  const Json& j = J(json_);
  if (!j.is_array()) Fail("expected an array, found " + std::string(KindName(j)));
  std::vector<ContentNode> out;
  out.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i)
    out.push_back(ContentNode(doc_, &j[i], path_ + "[" + std::to_string(i) + "]"));
  return out;
}

// An absent field reads as an empty list, but one that is present must be an array.
std::vector<ContentNode> ContentNode::Array(std::string_view field) const {
  if (!Has(field)) return {};
  return At(field).Elements();
}

// Json's default object type is a sorted map, so keys come in sorted order, not in the order of
// the file.
std::vector<std::string> ContentNode::Keys() const {
  const Json& j = J(json_);
  if (!j.is_object()) Fail("expected an object, found " + std::string(KindName(j)));
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

// A number written as 3.0 is held as a float and is refused here, even though its value is whole.
int32_t ContentNode::AsInt() const {
  const Json& j = J(json_);
  if (!j.is_number_integer()) Fail("expected an integer, found " + std::string(KindName(j)));
  // Integers above INT64_MAX are held unsigned; read as int64 they would wrap.
  if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t{INT32_MAX}
                             : (j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX))
    Fail("integer out of range");
  return static_cast<int32_t>(j.get<int64_t>());
}

// Integers are accepted too. In-range values are rounded to the nearest float, so large integers
// can lose digits.
float ContentNode::AsFloat() const {
  const Json& j = J(json_);
  if (!j.is_number()) Fail("expected a number, found " + std::string(KindName(j)));
  const double v = j.get<double>();
  // Converting a double beyond float's range is undefined, not infinity.
  if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    Fail("number out of range");
  return static_cast<float>(v);
}

bool ContentNode::AsBool() const {
  const Json& j = J(json_);
  if (!j.is_boolean()) Fail("expected true/false, found " + std::string(KindName(j)));
  return j.get<bool>();
}

std::string ContentNode::AsString() const {
  const Json& j = J(json_);
  if (!j.is_string()) Fail("expected a string, found " + std::string(KindName(j)));
  return j.get<std::string>();
}

int32_t ContentNode::Int(std::string_view f) const { return At(f).AsInt(); }
// The default stands in for an absent field only; a value of the wrong kind or out of range still
// throws. The other getters with a default work the same way.
int32_t ContentNode::Int(std::string_view f, int32_t d) const { return Has(f) ? At(f).AsInt() : d; }
float ContentNode::Float(std::string_view f) const { return At(f).AsFloat(); }
float ContentNode::Float(std::string_view f, float d) const { return Has(f) ? At(f).AsFloat() : d; }
bool ContentNode::Bool(std::string_view f) const { return At(f).AsBool(); }
bool ContentNode::Bool(std::string_view f, bool d) const { return Has(f) ? At(f).AsBool() : d; }
std::string ContentNode::String(std::string_view f) const { return At(f).AsString(); }
std::string ContentNode::String(std::string_view f, std::string_view d) const {
  return Has(f) ? At(f).AsString() : std::string(d);
}

namespace {

// The count must match exactly, and a bad component is reported under its own index.
template <int N>
glm::vec<N, float> ReadVector(const ContentNode& node) {
  std::vector<ContentNode> e = node.Elements();
  if (e.size() != N) node.Fail("expected " + std::to_string(N) + " numbers");
  glm::vec<N, float> v;
  for (int i = 0; i < N; ++i) v[i] = e[i].AsFloat();
  return v;
}

// Returns -1 for a character that is not a hex digit, which ReadColour checks before combining the
// pair.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Array components are used as written, with no scaling or clamping, while hex pairs are scaled to
// 0..1.
Color ReadColour(const ContentNode& node) {
  if (node.IsArray()) {
    std::vector<ContentNode> e = node.Elements();
    if (e.size() != 3 && e.size() != 4) node.Fail("expected [r, g, b] or [r, g, b, a]");
    return Color{e[0].AsFloat(), e[1].AsFloat(), e[2].AsFloat(),
                 e.size() == 4 ? e[3].AsFloat() : 1.0f};
  }
  std::string s = node.AsString();
  if (s.size() != 7 && s.size() != 9) node.Fail("expected \"#rrggbb\" or \"#rrggbbaa\"");
  if (s[0] != '#') node.Fail("expected \"#rrggbb\" or \"#rrggbbaa\"");
  // Alpha starts at 1 and stays so for the six-digit form.
  float c[4] = {0, 0, 0, 1};
  // i steps by whole pairs, offset by one for the '#'. With 7 characters it takes 0, 2 and 4 and
  // stops at 6, since 6 + 1 is not below 7; with 9 characters 6 also runs and fills alpha from
  // s[7] and s[8].
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) node.Fail("bad hex digit in colour \"" + s + "\"");
    // "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
    c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color{c[0], c[1], c[2], c[3]};
}

}  // namespace

Vec2 ContentNode::Vector2(std::string_view f) const { return ReadVector<2>(At(f)); }
Vec2 ContentNode::Vector2(std::string_view f, Vec2 d) const {
  return Has(f) ? ReadVector<2>(At(f)) : d;
}
Vec3 ContentNode::Vector3(std::string_view f) const { return ReadVector<3>(At(f)); }
Vec3 ContentNode::Vector3(std::string_view f, Vec3 d) const {
  return Has(f) ? ReadVector<3>(At(f)) : d;
}
Color ContentNode::Colour(std::string_view f) const { return ReadColour(At(f)); }
Color ContentNode::Colour(std::string_view f, Color d) const {
  return Has(f) ? ReadColour(At(f)) : d;
}

// Library exceptions from parsing leave as a ContentError at the root path "$", so callers need to
// catch one type only.
ContentDocument ContentDocument::Parse(std::string_view text, std::string fileName) {
  auto doc = std::make_shared<ContentNode::Doc>();
  doc->file = std::move(fileName);
  try {
    doc->json = Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw ContentError(doc->file, "$", std::string("not valid JSON: ") + e.what());
  } catch (const Json::exception& e) {
    // A number beyond double's range (1e400) is an out_of_range error, not a parse error.
    throw ContentError(doc->file, "$", std::string("not valid JSON: ") + e.what());
  }
  ContentDocument d;
  d.doc_ = std::move(doc);
  return d;
}

// Files above ReadWholeFile's default cap of 64 MiB fail here with the same message as missing
// ones.
ContentDocument ContentDocument::Load(const std::filesystem::path& file) {
  std::optional<std::string> text = ReadWholeFile(file);
  if (!text) throw ContentError(file.string(), "$", "cannot read the file");
  return Parse(*text, file.string());
}

ContentNode ContentDocument::Root() const { return ContentNode(doc_, &doc_->json, "$"); }
const std::string& ContentDocument::file() const { return doc_->file; }

// The override wins over the environment variable, which wins over the built-in default. A
// variable set to an empty string counts as unset. The choice is made anew at each call.
std::filesystem::path Content::Dir() {
  if (!override_.empty()) return override_;
  if (const char* env = std::getenv("DR_CONTENT_DIR"); env && *env) return env;
  return DR_DEFAULT_CONTENT_DIR;
}

// The name comes without its extension: "enemies" loads resources/enemies.json under Dir().
ContentDocument Content::Resource(std::string_view name) {
  return ContentDocument::Load(Dir() / "resources" / (std::string(name) + ".json"));
}

// fn stops at its first ContentError, so independent checks need a call each for all their
// problems to be listed. Other exceptions pass through.
bool ContentProblems::Check(const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const ContentError& e) {
    lines_.push_back(e.what());
    return false;
  }
}

// For problems found without a throw; nothing is interrupted.
void ContentProblems::Add(std::string file, std::string path, std::string message) {
  lines_.push_back(file + ": " + path + ": " + message);
}

}  // namespace engine
