#pragma once
// Materials: a name, a shader kind, a main colour, a texture and named properties.
// Properties are addressed by name or by the id PropertyToID gives for a name (ids are
// stable for the whole run, so callers may compute them once).
// The standard shaders declare "_Fade" (1 = opaque, 0 = invisible) and "_Outline" (width
// in world units of a dark outline, 0 = none); the sky shader declares "_TopColor",
// "_HorizonColor", "_BottomColor" and "_Exponent".

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

enum class ShaderKind {
  Lit,       // diffuse lighting from the sun plus ambient, fog
  Unlit,     // flat colour (and texture), fog
  Sky,       // vertical gradient drawn behind everything
  Particle,  // unlit, alpha blended, no depth writes
  Additive,  // unlit, added onto what is behind, no depth writes
  Sprite,    // unlit textured, alpha blended
};

class Material {
 public:
  explicit Material(std::string name = "Material", ShaderKind shader = ShaderKind::Lit,
                    Color color = {});
  // A copy with the same properties; renderers use it for their own instances.
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  static std::shared_ptr<Material> Create(std::string name, Color color = {},
                                          ShaderKind shader = ShaderKind::Lit);
  // A sky material with a vertical gradient.
  static std::shared_ptr<Material> CreateSky(std::string name, Color top, Color horizon,
                                             Color bottom);

  std::string name;
  ShaderKind shader = ShaderKind::Lit;
  std::shared_ptr<Texture> mainTexture;  // null: white
  // Draw order among transparent things; larger is later.
  int renderQueue = 2000;

  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }

  static int PropertyToID(std::string_view prop);
  static const std::string& PropertyName(int id);

  bool HasProperty(std::string_view prop) const { return HasProperty(PropertyToID(prop)); }
  bool HasProperty(int id) const;
  // 0 (or black) for a property the material does not have.
  float GetFloat(std::string_view prop) const { return GetFloat(PropertyToID(prop)); }
  float GetFloat(int id) const;
  void SetFloat(std::string_view prop, float v) { SetFloat(PropertyToID(prop), v); }
  void SetFloat(int id, float v);
  Color GetColor(std::string_view prop) const { return GetColor(PropertyToID(prop)); }
  Color GetColor(int id) const;
  void SetColor(std::string_view prop, const Color& c) { SetColor(PropertyToID(prop), c); }
  void SetColor(int id, const Color& c);

  // "_Fade" clamped to 0..1, or 1 when the shader has none.
  float fade() const;
  float outline() const;
  // Whether it draws in the transparent pass (faded, translucent, or a blending shader).
  bool isTransparent() const;

 private:
  Color color_;
  std::map<int, float> floats_;
  std::map<int, Color> colors_;
};

}  // namespace engine
