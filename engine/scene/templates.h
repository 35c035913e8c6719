#pragma once
// Templates are recipes, not object graphs: a named factory that fills a fresh root object.
// Placing a copy names the root after the template with "(Clone)" appended. Factories run
// inside a construction, so OnCreate sees the fields they set.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/scene_object.h"

namespace engine {

class Templates {
 public:
  using Factory = std::function<void(SceneObject& root)>;
  static void Register(std::string name, Factory factory);
  static bool Has(std::string_view name);
  static void Unregister(std::string_view name);
  static void Clear();
  // Places a copy; null (with a log line) for an unknown template.
  static SceneObject* Instantiate(std::string_view name, SceneObject* parent = nullptr);
  static SceneObject* Instantiate(std::string_view name, const Vec3& position, const Quat& rotation,
                                  SceneObject* parent = nullptr);
};

// A field that holds a template (fields named "...Template").
struct Template {
  std::string name;
  bool valid() const { return !name.empty() && Templates::Has(name); }
  explicit operator bool() const { return valid(); }
  SceneObject* Instantiate(SceneObject* parent = nullptr) const {
    return Templates::Instantiate(name, parent);
  }
  SceneObject* Instantiate(const Vec3& position, const Quat& rotation,
                           SceneObject* parent = nullptr) const {
    return Templates::Instantiate(name, position, rotation, parent);
  }
};

}  // namespace engine
