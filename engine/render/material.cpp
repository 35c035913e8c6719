/*
 * Maps property names to small integer ids in one shared table and stores each material's floats
 * and colours under those ids. The constructor fills in the properties its shader kind declares;
 * setters add others freely, and getters fall back to a default when one is absent. The fade value
 * and the main colour's alpha together decide whether a standard material counts as transparent. A
 * mutex guards the name table only, not the values inside a material.
 */
#include "engine/render/material.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {
// An id is the index of its name in names, and ids maps the other way. Entries are only ever
// appended, which keeps ids stable.
struct PropertyTable {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
};
// A function-local static, so the table exists as soon as any static initialiser asks for an id,
// as the constants below do.
PropertyTable& Table() {
  static PropertyTable t;
  return t;
}
const int kFade = Material::PropertyToID("_Fade");
const int kOutline = Material::PropertyToID("_Outline");
const int kOutlineColor = Material::PropertyToID("_OutlineColor");
const int kTop = Material::PropertyToID("_TopColor");
const int kHorizon = Material::PropertyToID("_HorizonColor");
const int kBottom = Material::PropertyToID("_BottomColor");
const int kExponent = Material::PropertyToID("_Exponent");
}  // namespace

// An unknown name is registered on the spot, so even a mere query by name, such as HasProperty,
// adds it to the table.
int Material::PropertyToID(std::string_view name) {
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  auto it = t.ids.find(std::string(name));
  if (it != t.ids.end()) return it->second;
  int id = static_cast<int>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id);
  return id;
}

const std::string& Material::PropertyName(int id) {
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  static const std::string none;
  if (id < 0 || id >= static_cast<int>(t.names.size())) return none;
  return t.names[static_cast<size_t>(id)];
}

// Properties are chosen from the shader given here. Assigning the shader member later neither adds
// defaults nor changes renderQueue.
Material::Material(std::string n, ShaderKind s, Color c)
    : name(std::move(n)), shader(s), color_(c) {
  switch (shader) {
    case ShaderKind::Lit:
    case ShaderKind::Unlit:
      floats_[kFade] = 1;
      floats_[kOutline] = 0;
      colors_[kOutlineColor] = Color{0.05f, 0.05f, 0.07f, 1};
      break;
    case ShaderKind::Sky:
      colors_[kTop] = Color::FromHex(0x2A4D8F);
      colors_[kHorizon] = Color::FromHex(0xB8C8E0);
      colors_[kBottom] = Color::FromHex(0x3A3A48);
      floats_[kExponent] = 1;
      break;
    case ShaderKind::Particle:
    case ShaderKind::Additive:
    case ShaderKind::Sprite:
      floats_[kFade] = 1;
      // Above the default of 2000, so these kinds draw after a faded Lit or Unlit material that
      // kept its default queue.
      renderQueue = 3000;
      break;
  }
}

std::shared_ptr<Material> Material::Create(std::string n, Color c, ShaderKind s) {
  return std::make_shared<Material>(std::move(n), s, c);
}

std::shared_ptr<Material> Material::CreateSky(std::string n, Color top, Color horizon,
                                              Color bottom) {
  auto m = std::make_shared<Material>(std::move(n), ShaderKind::Sky);
  m->SetColor(kTop, top);
  m->SetColor(kHorizon, horizon);
  m->SetColor(kBottom, bottom);
  return m;
}

bool Material::HasProperty(int id) const { return floats_.count(id) || colors_.count(id); }

// A missing "_Fade" reads as 0 here, which would mean invisible; fade() returns 1 in that case.
float Material::GetFloat(int id) const {
  auto it = floats_.find(id);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(int id, float v) { floats_[id] = v; }

Color Material::GetColor(int id) const {
  auto it = colors_.find(id);
  return it == colors_.end() ? Color{0, 0, 0, 0} : it->second;
}

void Material::SetColor(int id, const Color& c) { colors_[id] = c; }

// Clamps on reading only: after SetFloat with 1.5, GetFloat still returns 1.5 while this returns
// 1.
float Material::fade() const {
  auto it = floats_.find(kFade);
  return it == floats_.end() ? 1.0f : Clamp01(it->second);
}

float Material::outline() const {
  auto it = floats_.find(kOutline);
  return it == floats_.end() ? 0.0f : std::max(0.0f, it->second);
}

// Blending shaders count as transparent even at full alpha, and the sky never does. Otherwise
// either value is enough: fade 1 with colour alpha 0.5 is transparent.
bool Material::isTransparent() const {
  switch (shader) {
    case ShaderKind::Particle:
    case ShaderKind::Additive:
    case ShaderKind::Sprite:
      return true;
    case ShaderKind::Sky:
      return false;
    default:
      return fade() < 1.0f || color_.a < 1.0f;
  }
}

}  // namespace engine
