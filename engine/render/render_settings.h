#pragma once
// Scene-wide look: the sky material, linear fog and the light. Stage colour schemes set
// the sky; levels set the fog colour.

#include <memory>

#include "engine/core/math.h"
#include "engine/render/material.h"

namespace engine {

enum class FogMode { Linear };

class RenderSettings {
 public:
  // A Sky-shader material; null (or a camera that clears to a colour) shows no sky.
  static std::shared_ptr<Material>& skybox() { return s().skybox; }
  static void SetSkybox(std::shared_ptr<Material> m) { s().skybox = std::move(m); }

  static bool fog() { return s().fog; }
  static void SetFog(bool on) { s().fog = on; }
  static Color fogColor() { return s().fogColor; }
  static void SetFogColor(const Color& c) { s().fogColor = c; }
  static FogMode fogMode() { return FogMode::Linear; }
  // Fog grows linearly with the distance from the camera from start (none) to end (full).
  static float fogStartDistance() { return s().fogStart; }
  static float fogEndDistance() { return s().fogEnd; }
  static void SetFogDistances(float start, float end) {
    s().fogStart = start;
    s().fogEnd = end;
  }

  static Color ambientLight() { return s().ambient; }
  static void SetAmbientLight(const Color& c) { s().ambient = c; }
  // Direction the sunlight travels (world).
  static Vec3 sunDirection() { return s().sunDirection; }
  static void SetSunDirection(const Vec3& d) { s().sunDirection = Normalized(d); }
  static Color sunColor() { return s().sunColor; }
  static void SetSunColor(const Color& c) { s().sunColor = c; }

  // Back to the defaults (a new runtime starts from them).
  static void Reset() { s() = State{}; }

 private:
  struct State {
    std::shared_ptr<Material> skybox;
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStart = 0;
    float fogEnd = 300;
    Color ambient{0.45f, 0.45f, 0.5f, 1};
    Vec3 sunDirection = Normalized(Vec3(0.3f, -0.8f, 0.5f));
    Color sunColor{0.75f, 0.75f, 0.7f, 1};
  };
  static State& s() {
    static State state;
    return state;
  }
};

}  // namespace engine
