#include "engine/scene/templates.h"

#include <map>

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace engine {
namespace {
std::map<std::string, Templates::Factory, std::less<>>& registry() {
  static std::map<std::string, Templates::Factory, std::less<>> r;
  return r;
}

SceneObject* Place(std::string_view name, SceneObject* parent, const Vec3* pos, const Quat* rot) {
  auto it = registry().find(name);
  if (it == registry().end()) {
    Log::Error("unknown template '", name, "'");
    return nullptr;
  }
  Construction build;
  SceneObject* root = CreateObject(std::string(name) + "(Clone)", parent);
  it->second(*root);
  if (pos) root->transform().SetPosition(*pos);
  if (rot) root->transform().SetRotation(*rot);
  return root;
}
}  // namespace

void Templates::Register(std::string name, Factory factory) {
  registry()[std::move(name)] = std::move(factory);
}

bool Templates::Has(std::string_view name) { return registry().count(name) > 0; }

void Templates::Unregister(std::string_view name) {
  auto it = registry().find(name);
  if (it != registry().end()) registry().erase(it);
}

void Templates::Clear() { registry().clear(); }

SceneObject* Templates::Instantiate(std::string_view name, SceneObject* parent) {
  return Place(name, parent, nullptr, nullptr);
}

SceneObject* Templates::Instantiate(std::string_view name, const Vec3& position,
                                    const Quat& rotation, SceneObject* parent) {
  return Place(name, parent, &position, &rotation);
}

}  // namespace engine
